// Makes the PDF objects reachable by class name through the object registry:
// "PdfDistiller.PdfDistiller.1" (plot file to PDF), "AcroExch.App", "AcroExch.AVDoc" and
// "AcroExch.PDDoc" (opening, merging and saving PDFs). Calling it again registers the same
// classes again, which restores one a test has removed.
#pragma once

namespace vel::pdf {

void registerPdfClasses();

}  // namespace vel::pdf
