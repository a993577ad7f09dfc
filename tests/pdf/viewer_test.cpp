// The viewer and its document views as the registry hands them out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "pdf/sample_pdfs.h"
#include "scratch_folder.h"
#include "vel/pdf_automation.h"
#include "vel/pdf_classes.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"

namespace vel::pdf {
namespace {

namespace fs = std::filesystem;
using namespace vel::testing;

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerPdfClasses();
    dir = vel::testing::makeScratchFolder("velviewer");
    writeSamplePdf(dir / "plan.pdf", {{kA4Short, kA4Long, "a"}});
  }
  void TearDown() override { fs::remove_all(dir); }

  Text plan() const { return fromUtf8((dir / "plan.pdf").string()); }

  fs::path dir;
};

TEST_F(ViewerTest, OneViewerRunsUntilItsExitWhichClosesEveryView) {
  auto viewer = objectAs<AcroApp>(createObject(u"AcroExch.App"));
  EXPECT_EQ(createObject(u"AcroExch.App"), viewer);
  EXPECT_EQ(viewer->Hide(), kTrue);

  auto first = objectAs<AcroAVDoc>(createObject(u"AcroExch.AVDoc"));
  auto second = objectAs<AcroAVDoc>(createObject(u"AcroExch.AVDoc"));
  ASSERT_EQ(first->Open(plan(), u"Plan"), kTrue);
  ASSERT_EQ(second->Open(plan(), u"Again"), kTrue);
  EXPECT_EQ(first->GetTitle(), u"Plan");
  EXPECT_EQ(viewer->GetNumAVDocs(), 2);
  PDDocRef document = first->GetPDDoc();
  EXPECT_EQ(document->GetNumPages(), 1);

  EXPECT_EQ(viewer->exit(), kTrue);
  EXPECT_EQ(viewer->GetNumAVDocs(), 0);
  EXPECT_EQ(document->GetNumPages(), -1);
  EXPECT_THROW(first->GetPDDoc(), Failure);
  EXPECT_THROW(getObject(u"AcroExch.App"), Failure);
  EXPECT_NE(createObject(u"AcroExch.App"), viewer);
}

TEST_F(ViewerTest, AViewThatDoesNotOpenHoldsNoDocument) {
  auto view = objectAs<AcroAVDoc>(createObject(u"AcroExch.AVDoc"));
  EXPECT_EQ(view->Open(fromUtf8((dir / "missing.pdf").string()), u"Plan"), kFalse);
  try {
    view->GetPDDoc();
    FAIL() << "a view without a document has none to give";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), err::kObjectNotSet);
  }
  EXPECT_EQ(view->Close(kFalse), kFalse);
}

TEST_F(ViewerTest, AnObjectIsReachedOnlyThroughWhatItIs) {
  try {
    objectAs<AcroPDDoc>(createObject(u"AcroExch.App"));
    FAIL() << "the viewer is no document";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), err::kNotSupported);
  }
  try {
    objectAs<AcroPDDoc>(nullptr);
    FAIL() << "nothing is no document";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), err::kObjectNotSet);
  }
}

}  // namespace
}  // namespace vel::pdf
