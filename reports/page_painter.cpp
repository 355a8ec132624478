#include "reports/page_painter.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QBuffer>
#include <QSaveFile>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <type_traits>

#include <unicode/normalizer2.h>

#include "ui/display.h"

namespace sf {

namespace {

QColor ColourOf(Ink ink) { return ink == Ink::White ? QColor(Qt::white) : QColor(Qt::black); }

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

Qt::Alignment AlignOf(TextAlign a) {
  switch (a) {
    case TextAlign::Left: return Qt::AlignLeft;
    case TextAlign::Centre: return Qt::AlignHCenter;
    case TextAlign::Right: return Qt::AlignRight;
  }
  return Qt::AlignLeft;
}

QPageLayout::Orientation QtOrientation(PageOrientation o) {
  return o == PageOrientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

// The writer's text map (ToUnicode) names, for a glyph that a kanji shares with
// a Kangxi radical (金 and ⾦ in the Japanese fonts), the radical: the lower code
// point (likewise the tab for the space). Searches, copies and screen readers would then meet ⾦額 for 金額. Each such
// target is put back to the kanji it stands for, four hex digits for four, so no
// offset in the file moves.
void MendTextMaps(QByteArray& pdf) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return;
  auto kanjiOf = [&](uint radical) -> uint {
    if (radical == 0x09) return 0x20;  // the space glyph is also the tab's; no text holds a tab
    if (radical < 0x2E80 || radical > 0x2FDF) return 0;
    icu::UnicodeString mapping;
    if (!nfkc->getDecomposition(static_cast<UChar32>(radical), mapping) || mapping.length() != 1) return 0;
    return mapping.charAt(0);
  };
  // Rewrites the <XXXX> targets in [from, to) of one line; `sources` hex codes come first.
  auto mendLine = [&](qsizetype from, qsizetype to, int sources, bool single) {
    int index = 0;
    for (qsizetype i = pdf.indexOf('<', from); i >= 0 && i < to; i = pdf.indexOf('<', i + 1), ++index) {
      if (index < sources || i + 5 >= to || pdf[i + 5] != '>') continue;
      if (!single && pdf.lastIndexOf('[', i) < from) continue;  // a range's start code counts upwards
      bool ok = false;
      const uint code = pdf.mid(i + 1, 4).toUInt(&ok, 16);
      const uint kanji = ok ? kanjiOf(code) : 0;
      if (kanji == 0) continue;
      char hex[5];
      std::snprintf(hex, sizeof hex, "%04X", kanji);
      pdf.replace(i + 1, 4, hex, 4);
    }
  };
  for (const auto& [begin, end, sources] : {std::tuple{"beginbfrange", "endbfrange", 2},
                                          std::tuple{"beginbfchar", "endbfchar", 1}}) {
    for (qsizetype at = pdf.indexOf(begin); at >= 0; at = pdf.indexOf(begin, at + 1)) {
      const qsizetype stop = pdf.indexOf(end, at);
      if (stop < 0) break;
      for (qsizetype line = pdf.indexOf('\n', at) + 1; line > 0 && line < stop;) {
        qsizetype next = pdf.indexOf('\n', line);
        if (next < 0 || next > stop) next = stop;
        // A range of one code, or a list of targets, may be mended; a longer
        // range with one target may not.
        bool single = sources == 1;
        if (sources == 2) {
          const qsizetype a = pdf.indexOf('<', line), b = pdf.indexOf('<', a + 1);
          single = a >= 0 && b >= 0 && b < next && pdf.mid(a, 6) == pdf.mid(b, 6);
        }
        mendLine(line, next, sources, single);
        line = next + 1;
      }
    }
  }
}

}  // namespace

void PaintPage(QPainter& painter, const PrintPage& page, const QRectF& target) {
  const double sx = target.width() / page.Width();
  const double sy = target.height() / page.Height();
  auto X = [&](int v) { return target.left() + v * sx; };
  auto Y = [&](int v) { return target.top() + v * sy; };
  auto penOf = [&](int width, Ink ink) {
    // A pen of 1 is a tenth of a millimetre, but never thinner than a device pixel.
    QPen pen(ColourOf(ink));
    pen.setWidthF(std::max(1.0, width * std::min(sx, sy)));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
  };

  painter.save();
  painter.setClipRect(target);
  const QString family = JapaneseFontFamily();
  for (const PageOp& op : page.Ops()) {
    std::visit(
        [&](const auto& o) {
          using T = std::decay_t<decltype(o)>;
          if constexpr (std::is_same_v<T, PageFill>) {
            painter.fillRect(target, ColourOf(o.ink));
          } else if constexpr (std::is_same_v<T, PageLine>) {
            painter.setPen(penOf(o.pen, o.ink));
            painter.drawLine(QPointF(X(o.x1), Y(o.y1)), QPointF(X(o.x2), Y(o.y2)));
          } else if constexpr (std::is_same_v<T, PageRect>) {
            painter.setPen(penOf(o.pen, o.ink));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(X(o.x), Y(o.y), o.w * sx, o.h * sy));
          } else if constexpr (std::is_same_v<T, PageText>) {
            if (o.text.empty()) return;
            QFont font(family);
            font.setStyleStrategy(QFont::PreferNoShaping);
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(o.size * sy))));
            painter.setFont(font);
            painter.setPen(ColourOf(o.ink));
            // The box is as high as the text; a text wider than its box is not cut.
            const QRectF box(X(o.x), Y(o.y), o.w * sx, o.size * sy * 1.3);
            painter.drawText(box, AlignOf(o.align) | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine,
                             Q(o.text));
          }
        },
        op);
  }
  painter.restore();
}

std::optional<std::string> WritePdf(const std::filesystem::path& file, const std::string& title,
                                    const std::vector<PrintPage>& pages) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setTitle(Q(title));
    pdf.setCreator(QStringLiteral("Saifuna2"));
    pdf.setResolution(600);
    const PageOrientation first = pages.empty() ? PageOrientation::Portrait : pages.front().Orientation();
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QtOrientation(first), QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&pdf)) return std::string("PDFを作成できません");
    for (size_t i = 0; i < pages.size(); ++i) {
      if (i > 0) {
        pdf.setPageOrientation(QtOrientation(pages[i].Orientation()));
        pdf.newPage();
      }
      const QRect paint = pdf.pageLayout().paintRectPixels(pdf.resolution());
      PaintPage(painter, pages[i], QRectF(0, 0, paint.width(), paint.height()));
    }
    painter.end();
  }
  MendTextMaps(bytes);
  QSaveFile out(QString::fromStdString(file.string()));
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    return out.errorString().toStdString();
  return std::nullopt;
}

}  // namespace sf
