/*
 * Keeps two process-wide tables keyed by case-folded class names: factories that create objects,
 * and weak references to instances announced as running. registerClass and unregisterClass fill
 * the first, announceRunning and withdrawRunning the second, and unregistering a class drops its
 * running entry too. createObject copies a factory out under the lock and calls it outside;
 * getObject returns an announced instance only while it is still alive.
 */
#include "vel/platform/object_registry.h"

#include <map>
#include <mutex>
#include <utility>

#include "vel/platform/text.h"

namespace vel {
namespace {

// Keys are case-folded names, so that lookups agree with equalsIgnoreCase.
struct Registry {
  std::mutex mutex;
  std::map<Text, ObjectFactory> classes;
  // Weak, so an announced instance ends when its last user releases it rather than living on here.
  std::map<Text, std::weak_ptr<Object>> running;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void registerClass(const Text& className, ObjectFactory factory) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.classes[foldCase(className)] = std::move(factory);
}

void unregisterClass(const Text& className) {
  Text key = foldCase(className);
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.classes.erase(key);
  // A program that is not installed has no running instance either.
  r.running.erase(key);
}

bool isClassRegistered(const Text& className) {
  Text key = foldCase(className);
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.classes.count(key) != 0;
}

ObjectRef createObject(const Text& className) {
  ObjectFactory factory;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(foldCase(className));
    if (it != r.classes.end()) factory = it->second;
  }
  if (!factory) throw Failure(err::kCannotCreateObject);
  // Outside the lock: a starting server announces its instance through this registry.
  ObjectRef instance;
  try {
    // Failures from the factory pass through unchanged; any other exception, or a null result,
    // becomes kCannotCreateObject.
    instance = factory();
  } catch (const Failure&) {
    throw;
  } catch (...) {
    throw Failure(err::kCannotCreateObject);
  }
  if (!instance) throw Failure(err::kCannotCreateObject);
  return instance;
}

ObjectRef getObject(const Text& className) {
  Text key = foldCase(className);
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.running.find(key);
  if (it == r.running.end()) throw Failure(err::kCannotCreateObject);
  ObjectRef instance = it->second.lock();
  if (!instance) {
    // An entry whose instance has ended is dropped by the first lookup that finds it so.
    r.running.erase(it);
    throw Failure(err::kCannotCreateObject);
  }
  return instance;
}

void announceRunning(const Text& className, const ObjectRef& instance) {
  Text key = foldCase(className);
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (instance)
    r.running[key] = instance;
  else
    r.running.erase(key);
}

void withdrawRunning(const Text& className) {
  Text key = foldCase(className);
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.running.erase(key);
}

}  // namespace vel
