// PDF documents on qpdf: opening, page sizes and turns, inserting pages, saving; on real files,
// read back with qpdf and poppler.
#include "pdf/pdf_document.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pdf/sample_pdfs.h"
#include "scratch_folder.h"
#include "vel/platform/text.h"

namespace vel::pdf {
namespace {

namespace fs = std::filesystem;
using namespace vel::testing;

class PdfDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = vel::testing::makeScratchFolder("velpdfdoc"); }
  void TearDown() override { fs::remove_all(dir); }

  // A document of pages that read the given texts, A4 portrait.
  fs::path sample(const std::string& name, const std::vector<std::string>& texts) {
    std::vector<SamplePage> pages;
    for (const std::string& t : texts) pages.push_back({kA4Short, kA4Long, t});
    fs::path path = dir / name;
    writeSamplePdf(path, pages);
    return path;
  }

  static std::shared_ptr<PdfDocument> open(const fs::path& path) {
    auto doc = std::make_shared<PdfDocument>();
    EXPECT_EQ(doc->Open(fromUtf8(path.string())), kTrue) << path;
    return doc;
  }

  static Text text(const fs::path& path) { return fromUtf8(path.string()); }

  static bool isLinearized(const fs::path& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    return pdf.isLinearized();
  }

  fs::path dir;
};

TEST_F(PdfDocumentTest, WhatDoesNotOpenIsRefusedAndAClosedDocumentHasNoPages) {
  std::ofstream(dir / "junk.pdf") << "%PDF-1.4\nnothing else";
  PdfDocument doc;
  EXPECT_EQ(doc.Open(text(dir / "junk.pdf")), kFalse);
  EXPECT_EQ(doc.Open(text(dir / "missing.pdf")), kFalse);
  EXPECT_EQ(doc.Open(text(dir)), kFalse);
  EXPECT_EQ(doc.GetNumPages(), -1);
  EXPECT_EQ(doc.AcquirePage(0), nullptr);

  ASSERT_EQ(doc.Open(text(sample("two.pdf", {"a", "b"}))), kTrue);
  EXPECT_EQ(doc.GetNumPages(), 2);
  EXPECT_EQ(doc.AcquirePage(2), nullptr);
  EXPECT_EQ(doc.AcquirePage(-1), nullptr);
  EXPECT_EQ(doc.Close(), kTrue);
  EXPECT_EQ(doc.GetNumPages(), -1);
  EXPECT_EQ(doc.Close(), kFalse);
}

TEST_F(PdfDocumentTest, SizeIsTheMediaBoxAsDrawnWhereverItIsWritten) {
  struct Case {
    const char* what;
    const char* pageBox;  // nullptr: none on the page
    const char* treeBox;  // on the page tree's root; nullptr: none
    PagePoint size;
  } cases[] = {
      {"on the page, A4 rounded", "[0 0 595.276 841.89]", nullptr, {595, 842}},
      {"from the upper right corner", "[842 595 0 0]", nullptr, {842, 595}},
      {"not at the origin", "[100 100 1290.55 941.89]", nullptr, {1191, 842}},
      {"inherited", nullptr, "[0 0 1190.55 841.89]", {1191, 842}},
      {"nowhere: US Letter", nullptr, nullptr, {612, 792}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path path = dir / "box.pdf";
    {
      QPDF pdf;
      pdf.emptyPDF();
      QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
      if (c.pageBox) page.replaceKey("/MediaBox", QPDFObjectHandle::parse(c.pageBox));
      QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)),
                                          false);
      if (c.treeBox)
        pdf.getRoot().getKey("/Pages").replaceKey("/MediaBox", QPDFObjectHandle::parse(c.treeBox));
      QPDFWriter writer(pdf, path.c_str());
      writer.write();
    }
    auto doc = open(path);
    PagePoint size = doc->AcquirePage(0)->GetSize();
    EXPECT_EQ(size.X, c.size.X);
    EXPECT_EQ(size.Y, c.size.Y);
  }
}

TEST_F(PdfDocumentTest, RotationIsOneOfTheFourRightAnglesAndReplacesTheOldOne) {
  fs::path path = sample("one.pdf", {"a"});
  auto doc = open(path);
  PDPageRef page = doc->AcquirePage(0);
  EXPECT_EQ(page->SetRotate(90), kTrue);
  EXPECT_EQ(page->SetRotate(45), kFalse);
  EXPECT_EQ(page->SetRotate(-90), kFalse);
  EXPECT_EQ(page->SetRotate(270), kTrue);
  // The size is the sheet's as drawn, whatever it is shown turned by.
  EXPECT_EQ(page->GetSize().X, 595);
  fs::path saved = dir / "turned.pdf";
  ASSERT_EQ(doc->Save(1, text(saved)), kTrue);
  EXPECT_EQ(pagesOf(saved), (std::vector<PageFacts>{{595, 842, 270}}));
}

TEST_F(PdfDocumentTest, InsertedPagesLandAfterTheGivenPageOrAreRefusedWholly) {
  struct Case {
    const char* what;
    bool fromItself;
    Long after, start, count;
    VBool result;
    std::vector<std::string> pages;
  } cases[] = {
      {"before the first", false, -1, 0, 2, kTrue, {"x", "y", "a", "b", "c"}},
      {"after the first", false, 0, 0, 2, kTrue, {"a", "x", "y", "b", "c"}},
      {"at the end", false, 2, 0, 2, kTrue, {"a", "b", "c", "x", "y"}},
      {"part of the source", false, 2, 1, 1, kTrue, {"a", "b", "c", "y"}},
      {"its own page again", true, 2, 0, 1, kTrue, {"a", "b", "c", "a"}},
      {"after a page it does not have", false, 3, 0, 2, kFalse, {"a", "b", "c"}},
      {"before before the first", false, -2, 0, 2, kFalse, {"a", "b", "c"}},
      {"no pages", false, 2, 0, 0, kFalse, {"a", "b", "c"}},
      {"more pages than the source has", false, 2, 1, 2, kFalse, {"a", "b", "c"}},
  };
  fs::path source = sample("source.pdf", {"x", "y"});
  fs::path target = sample("target.pdf", {"a", "b", "c"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = open(target);
    auto from = c.fromItself ? doc : open(source);
    EXPECT_EQ(doc->InsertPages(c.after, from, c.start, c.count, kTrue), c.result);
    fs::path saved = dir / "saved.pdf";
    ASSERT_EQ(doc->Save(1, text(saved)), kTrue);
    EXPECT_EQ(pageTextsOf(saved), c.pages);
    EXPECT_TRUE(qpdfChecks(saved));
  }
}

TEST_F(PdfDocumentTest, PagesOfAClosedSourceOrIntoAClosedDocumentAreRefused) {
  auto doc = open(sample("target.pdf", {"a"}));
  auto source = open(sample("source.pdf", {"x"}));
  source->Close();
  EXPECT_EQ(doc->InsertPages(0, source, 0, 1, kFalse), kFalse);
  doc->Close();
  EXPECT_EQ(doc->InsertPages(0, open(dir / "source.pdf"), 0, 1, kFalse), kFalse);
  EXPECT_THROW(doc->InsertPages(0, nullptr, 0, 1, kFalse), Failure);
}

// Members are merged one after the other through one document object, each closed once its
// pages are in: their files must not stay open meanwhile, nor be needed open when saving.
TEST_F(PdfDocumentTest, AMergeOfManyMembersHoldsNoFileOfThemOpen) {
  fs::path one = sample("member.pdf", {"m"});
  constexpr int kMembers = 120;
  for (int m = 1; m <= kMembers; ++m) fs::copy_file(one, dir / ("m" + std::to_string(m) + ".pdf"));
  auto merged = open(sample("first.pdf", {"first"}));
  auto member = std::make_shared<PdfDocument>();

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit few = saved;
  few.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  VBool allInserted = kTrue, written = kFalse;
  for (int m = 1; m <= kMembers; ++m) {
    if (member->Open(text(dir / ("m" + std::to_string(m) + ".pdf"))) != kTrue ||
        merged->InsertPages(merged->GetNumPages() - 1, member, 0, 1, kFalse) != kTrue)
      allInserted = kFalse;
    member->Close();
  }
  written = merged->Save(1, text(dir / "merged.pdf"));
  ::setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_EQ(allInserted, kTrue);
  ASSERT_EQ(written, kTrue);
  EXPECT_EQ(pageTextsOf(dir / "merged.pdf").size(), static_cast<std::size_t>(kMembers + 1));
  EXPECT_TRUE(qpdfChecks(dir / "merged.pdf"));
}

TEST_F(PdfDocumentTest, SavingOverTheOpenFileItselfGivesAWholeFile) {
  fs::path path = sample("plan.pdf", {"a", "b"});
  auto doc = open(path);
  auto other = open(sample("more.pdf", {"c"}));
  ASSERT_EQ(doc->InsertPages(1, other, 0, 1, kFalse), kTrue);
  ASSERT_EQ(doc->Save(1, text(path)), kTrue);
  doc->Close();
  EXPECT_TRUE(qpdfChecks(path));
  EXPECT_EQ(pageTextsOf(path), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PdfDocumentTest, SaveWritesWhereAskedOrNothingAtAll) {
  auto doc = open(sample("plan.pdf", {"a"}));
  EXPECT_EQ(doc->Save(1, text(dir / "missing" / "out.pdf")), kFalse);
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(doc->Save(1, u""), kFalse);

  ASSERT_EQ(doc->Save(4, text(dir / "web.pdf")), kTrue);
  EXPECT_TRUE(isLinearized(dir / "web.pdf"));
  ASSERT_EQ(doc->Save(1, text(dir / "plain.pdf")), kTrue);
  EXPECT_FALSE(isLinearized(dir / "plain.pdf"));
  // No temporary file is left beside them.
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(PdfDocumentTest, ASaveKeepsThePermissionsOfTheFileItReplaces) {
  auto doc = open(sample("plan.pdf", {"a"}));
  fs::path target = sample("shared.pdf", {"old"});
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read |
                              fs::perms::others_write);
  mode_t oldMask = ::umask(022);
  VBool saved = doc->Save(1, text(target));
  ::umask(oldMask);
  ASSERT_EQ(saved, kTrue);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
}

}  // namespace
}  // namespace vel::pdf
