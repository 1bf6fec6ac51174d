// Helpers of the drawing tests: the offscreen application, fixed screen metrics and
// image canvases with a DC on them.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ui/gdi.h"
#include "platform/ui/private/gdi_qt.h"

namespace gditest {

inline void EnsureApp() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vq_gdi_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives to the end of the process
}

// Installs screen metrics for one test and puts the previous ones back.
class ScreenGuard {
 public:
  explicit ScreenGuard(int width = 1024, int height = 768, int dpi = 96)
      : old_(vqgdi::SetScreenMetrics(vqgdi::ScreenMetrics{width, height, dpi, dpi})) {}
  ~ScreenGuard() { vqgdi::SetScreenMetrics(old_); }

 private:
  vqgdi::ScreenMetrics old_;
};

inline QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// An image filled with one colour and a DC drawing on it.
struct Canvas {
  Canvas(int w, int h, COLORREF background = RGB(0, 0, 0)) : image(w, h, QImage::Format_RGB32) {
    image.fill(Rgb(background));
    dc = std::make_unique<CDC>(&image);
  }
  QRgb At(int x, int y) const { return image.pixel(x, y) | 0xFF000000u; }
  QImage image;
  std::unique_ptr<CDC> dc;
};

// The bounding box of the pixels that differ from the background (null when none do).
inline QRect InkBox(const QImage& image, QRgb background) {
  int l = image.width(), t = image.height(), r = -1, b = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) | 0xFF000000u) != (background | 0xFF000000u)) {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
      }
  return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// Points $VQ_PRINT_PDF at a file in a fresh folder while it lives, so that printer DCs
// print there; puts the previous value back.
class PdfFile {
 public:
  PdfFile() {
    path_ = dir_.filePath("job.pdf").toStdString();
    const char* old = std::getenv("VQ_PRINT_PDF");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("VQ_PRINT_PDF", path_.c_str(), 1);
  }
  ~PdfFile() {
    if (hadOld_) setenv("VQ_PRINT_PDF", old_.c_str(), 1);
    else unsetenv("VQ_PRINT_PDF");
  }
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  bool Valid() const { return dir_.isValid(); }
  const std::string& Path() const { return path_; }
  QByteArray Contents() const {
    QFile f(QString::fromStdString(path_));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The number of page objects in the written file.
  int PageCount() const {
    return static_cast<int>(QString::fromLatin1(Contents()).count(QRegularExpression("/Type\\s*/Page(?!s)")));
  }

 private:
  QTemporaryDir dir_;
  std::string path_, old_;
  bool hadOld_ = false;
};

}  // namespace gditest
