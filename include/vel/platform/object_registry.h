// Automation classes by name: CreateObject starts an instance through the class's factory,
// GetObject reaches the running instance a server has announced. Tests unregister a class to
// play a machine where that program is not installed.
#pragma once

#include <functional>
#include <memory>

#include "vel/automation.h"

namespace vel {

using ObjectFactory = std::function<ObjectRef()>;

VEL_API void registerClass(const Text& className, ObjectFactory factory);
VEL_API void unregisterClass(const Text& className);
VEL_API bool isClassRegistered(const Text& className);

// A new instance from the class's factory; 429 "ActiveX 部件不能创建对象" when the class is unknown
// or the factory returns nothing. Class names compare case-insensitively.
VEL_API ObjectRef createObject(const Text& className);
// The running instance; 429 when none is running.
VEL_API ObjectRef getObject(const Text& className);

// Servers announce and withdraw their running instance. The registry holds it weakly.
VEL_API void announceRunning(const Text& className, const ObjectRef& instance);
VEL_API void withdrawRunning(const Text& className);

}  // namespace vel
