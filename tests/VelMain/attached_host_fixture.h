// A kernel test whose session is attached to a running host with the PDF classes registered, as
// the main program's commands find it.
#pragma once

#include <gtest/gtest.h>

#include "VelMain/session.h"
#include "kernel_fixture.h"
#include "vel/pdf_classes.h"
#include "vel/velcore.h"

namespace vel::testing {

class AttachedHostTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    pdf::registerPdfClasses();
    AnsiText caption;
    ASSERT_EQ(GetAcadApp(session.app, session.doc, caption), kTrue);
  }

  app::Session session;
};

}  // namespace vel::testing
