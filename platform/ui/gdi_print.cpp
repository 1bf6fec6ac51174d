// Printer device contexts over QPrinter: the application's printer (a PDF file when
// $VQ_PRINT_PDF names one), documents and pages.
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdlib>

#include "platform/ui/private/gdi_impl.h"

namespace vqgdi {

namespace {

// Opens a printer as the DC's device and keeps the document state on it. CreatePrinterDC builds
// and owns a configured QPrinter, while AttachPrinter borrows the caller's; both leave the DC with
// caps read from the page layout. StartDoc then begins the painter, StartPage counts pages, and
// EndDoc or AbortDoc ends painting. StartPage, EndPage, EndDoc and AbortDoc return kSpError
// outside a document, and StartDoc does inside one.
constexpr int kMaxPrinterResolution = 600;

// The offsets are the margins in device pixels. At 600 dpi a landscape Letter page with
// quarter-inch margins is 6600 x 5100 in full and 6300 x 4800 printable, at offset 150, 150.
DeviceCaps PrinterCaps(QPrinter& printer) {
  DeviceCaps c;
  c.technology = DT_RASPRINTER;
  const int res = printer.resolution();
  const QPageLayout layout = printer.pageLayout();
  const QRect paint = layout.paintRectPixels(res);
  const QRect full = layout.fullRectPixels(res);
  c.dpiX = c.dpiY = res;
  c.horzRes = paint.width();
  c.vertRes = paint.height();
  c.physWidth = full.width();
  c.physHeight = full.height();
  c.offsetX = paint.x() - full.x();
  c.offsetY = paint.y() - full.y();
  return c;
}

}  // namespace

BOOL ConfigurePrinter(QPrinter& printer) {
  const char* pdf = std::getenv("VQ_PRINT_PDF");
  // An empty variable counts as unset.
  if (pdf && *pdf) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(pdf));
    printer.setResolution(kPdfResolution);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Landscape);
    // The margins of a typical office printer, so that pages come out as they would on paper.
    printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    return TRUE;
  }
  printer.setPageSize(QPageSize(QPageSize::Letter));
  printer.setPageOrientation(QPageLayout::Landscape);
  if (printer.resolution() > kMaxPrinterResolution) printer.setResolution(kMaxPrinterResolution);
  // A PDF printer needs a file name to count as usable; otherwise at least one installed printer
  // must exist.
  const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
  return toFile || !QPrinterInfo::availablePrinters().isEmpty() ? TRUE : FALSE;
}

std::unique_ptr<QPrinter> CreateApplicationPrinter() {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!ConfigurePrinter(*printer)) return nullptr;
  return printer;
}

}  // namespace vqgdi

using vqgdi::DCImpl;

namespace {
constexpr int kSpError = -1;
}

BOOL CDC::CreatePrinterDC() {
  Detach();
  std::unique_ptr<QPrinter> printer = vqgdi::CreateApplicationPrinter();
  if (!printer) return FALSE;
  QPrinter* p = printer.get();
  if (!AttachPrinter(p, FALSE)) return FALSE;
  // Ownership moves only once attaching has succeeded; on the failure path above the local pointer
  // still frees the printer.
  m_impl->ownPrinter = std::move(printer);
  return TRUE;
}

// Stores the bare pointer, so the printer must outlive its use by this DC. A null printer still
// detaches whatever was attached before.
BOOL CDC::AttachPrinter(QPrinter* printer, BOOL preview) {
  Detach();
  if (!printer) return FALSE;
  DCImpl& d = *m_impl;
  d.target = DCImpl::Target::Printer;
  d.printer = printer;
  d.preview = preview != FALSE;
  d.screenCaps = false;
  d.caps = vqgdi::PrinterCaps(*printer);
  m_bPrinting = TRUE;
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(m_impl.get());
  return TRUE;
}

QPrinter* CDC::GetPrinter() const { return m_impl->printer; }

int CDC::StartDoc(LPCSTR docName) {
  DOCINFO info{static_cast<int>(sizeof(DOCINFO)), docName, nullptr, nullptr, 0};
  return StartDoc(&info);
}

int CDC::StartDoc(const DOCINFO* info) {
  DCImpl& d = *m_impl;
  if (d.target != DCImpl::Target::Printer || !d.printer || d.inDoc) return kSpError;
  if (info && info->lpszDocName) d.printer->setDocName(vqgdi::ToQString(info->lpszDocName, -1));
  d.caps = vqgdi::PrinterCaps(*d.printer);  // the print dialog may have changed the set-up
  d.BeginOn(d.printer);
  if (!d.painter) return kSpError;
  d.devWidth = d.caps.horzRes;
  d.devHeight = d.caps.vertRes;
  d.inDoc = true;
  d.pages = 0;
  return 1;
}

int CDC::StartPage() {
  DCImpl& d = *m_impl;
  if (!d.inDoc) return kSpError;
  // Beginning the painter already opened the first page, so newPage runs from the second call on:
  // three pages take two newPage calls.
  if (d.pages > 0 && !d.printer->newPage()) return kSpError;
  ++d.pages;
  return 1;
}

// Ejects nothing; the page break happens in the next StartPage.
int CDC::EndPage() { return m_impl->inDoc ? 1 : kSpError; }

int CDC::EndDoc() {
  DCImpl& d = *m_impl;
  if (!d.inDoc) return kSpError;
  d.EndPainting();
  d.inDoc = false;
  return 1;
}

int CDC::AbortDoc() {
  DCImpl& d = *m_impl;
  if (!d.inDoc) return kSpError;
  d.printer->abort();
  d.EndPainting();
  d.inDoc = false;
  return 1;
}

// EndDoc leaves the count in place, and the next successful StartDoc resets it to 0.
int CDC::GetPageCount() const { return m_impl->pages; }
