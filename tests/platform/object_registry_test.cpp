#include "vel/platform/object_registry.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct Server : Object {};

void expectCannotCreate(const std::function<void()>& call) {
  try {
    call();
    FAIL() << "expected runtime error 429";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), 429);
    EXPECT_EQ(f.description(), u"ActiveX 部件不能创建对象");
  }
}

TEST(ObjectRegistry, CreatesAndFindsRunningInstancesByNameIgnoringCase) {
  int started = 0;
  registerClass(u"AcroExch.App", [&] {
    ++started;
    return std::make_shared<Server>();
  });
  EXPECT_TRUE(isClassRegistered(u"acroexch.app"));

  ObjectRef a = createObject(u"ACROEXCH.APP");
  ObjectRef b = createObject(u"AcroExch.App");
  EXPECT_EQ(started, 2);
  EXPECT_NE(a, b);

  expectCannotCreate([] { getObject(u"AcroExch.App"); });  // nothing announced yet
  announceRunning(u"AcroExch.App", a);
  EXPECT_EQ(getObject(u"acroexch.APP"), a);
  withdrawRunning(u"AcroExch.App");
  expectCannotCreate([] { getObject(u"AcroExch.App"); });
  unregisterClass(u"AcroExch.App");
}

TEST(ObjectRegistry, HoldsTheRunningInstanceWeakly) {
  auto server = std::make_shared<Server>();
  announceRunning(u"AutoCAD.Application", server);
  EXPECT_EQ(getObject(u"AutoCAD.Application"), server);
  server.reset();
  expectCannotCreate([] { getObject(u"AutoCAD.Application"); });
}

TEST(ObjectRegistry, AMissingProgramCannotBeCreatedOrReached) {
  auto server = std::make_shared<Server>();
  registerClass(u"PdfDistiller.PdfDistiller.1", [] { return std::make_shared<Server>(); });
  announceRunning(u"PdfDistiller.PdfDistiller.1", server);
  unregisterClass(u"pdfdistiller.pdfdistiller.1");

  EXPECT_FALSE(isClassRegistered(u"PdfDistiller.PdfDistiller.1"));
  expectCannotCreate([] { createObject(u"PdfDistiller.PdfDistiller.1"); });
  expectCannotCreate([] { getObject(u"PdfDistiller.PdfDistiller.1"); });
  expectCannotCreate([] { createObject(u"No.Such.Class"); });
}

TEST(ObjectRegistry, AFactoryThatGivesNothingOrThrowsIs429) {
  registerClass(u"AcroExch.PDDoc", [] { return ObjectRef{}; });
  expectCannotCreate([] { createObject(u"AcroExch.PDDoc"); });
  registerClass(u"AcroExch.PDDoc", []() -> ObjectRef { throw std::runtime_error("crashed"); });
  expectCannotCreate([] { createObject(u"AcroExch.PDDoc"); });
  unregisterClass(u"AcroExch.PDDoc");
}

}  // namespace
}  // namespace vel
