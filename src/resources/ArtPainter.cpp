/*
 * Draws every artwork face in code from its table entry's kind, state, symbol and label, and keeps
 * the drawn pixmaps in one process-wide least-recently-used cache. ArtPixmap and ArtPixmapFor look
 * up the entry and choose a size, then go through CachedFace. CachedFace builds the cache key and
 * either returns a held pixmap or calls Render and inserts the result. Render fills a transparent
 * or opaque base and hands the entry to the painter for its kind. The painters share the palette,
 * the state predicates and the FittingFont-based label drawing. Role labels and role faces each
 * pick one font per language and box from all their siblings' labels, memoised behind a mutex.
 */
#include "resources/ArtPainter.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "platform/gui/Fonts.h"
#include "resources/OutputPageArt.h"

namespace resources {

// The shared palette; each call builds the colour anew, so every painter uses the same scheme.
QColor ArtColors::Panel() { return QColor(0x1d, 0x22, 0x29); }
QColor ArtColors::PanelLight() { return QColor(0x2b, 0x32, 0x3c); }
QColor ArtColors::Frame() { return QColor(0x45, 0x50, 0x5e); }
QColor ArtColors::Text() { return QColor(0xe6, 0xea, 0xf0); }
QColor ArtColors::DimText() { return QColor(0x8a, 0x94, 0xa2); }
QColor ArtColors::Accent() { return QColor(0x1f, 0x9b, 0xe8); }

namespace {

// Faces kept, least recently used first out, within a byte budget: the faces
// of the window on screen stay cached (widgets also hold their own copies),
// while walking every page in both languages does not keep every face alive.
class FaceCache {
public:
    using Key = std::tuple<int, int, int, int, std::string>;
    // A hit moves to the back of the list, so the front is always the least recently used face.
    // The returned pointer stays valid until that face is evicted or the cache is cleared, because
    // list nodes never move.
    const QPixmap* Find(const Key& key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return nullptr;
        m_order.splice(m_order.end(), m_order, it->second);
        return &it->second->second;
    }
    // Appends the face as the most recent and indexes it, then drops faces from the front until
    // the held bytes fit the budget. CachedFace inserts only keys that Find has just missed.
    void Insert(const Key& key, const QPixmap& pm)
    {
        m_order.emplace_back(key, pm);
        m_index[key] = std::prev(m_order.end());
        m_bytes += Bytes(pm);
        // The newest face stays even when it alone exceeds the budget.
        while (m_bytes > kArtCacheBudgetBytes && m_order.size() > 1) {
            m_bytes -= Bytes(m_order.front().second);
            m_index.erase(m_order.front().first);
            m_order.pop_front();
        }
    }
    // Forgets every face; copies already returned keep their pixels, since a QPixmap copy shares
    // its data.
    void Clear()
    {
        m_index.clear();
        m_order.clear();
        m_bytes = 0;
    }
    qint64 BytesHeld() const { return m_bytes; }

private:
    // Pixels times whole bytes per pixel, with the depth rounded up. A 100x24 face of depth 32
    // counts 100*24*4 = 9600 bytes, and a depth-1 face counts one byte per pixel.
    static qint64 Bytes(const QPixmap& pm) { return qint64(pm.width()) * pm.height() * ((pm.depth() + 7) / 8); }

    // Faces in order of use, least recent at the front; m_index maps each key to its node so a
    // lookup need not walk the list.
    std::list<std::pair<Key, QPixmap>> m_order;
    std::map<Key, std::list<std::pair<Key, QPixmap>>::iterator> m_index;
    qint64 m_bytes = 0;
};

// One cache for the process, built on first use.
FaceCache& TheCache()
{
    static FaceCache cache;
    return cache;
}

// The predicates overlap on combined states, so a checked hover counts both as checked and as
// hover.
bool IsChecked(ArtState s) { return s == ArtState::Checked || s == ArtState::CheckedHover || s == ArtState::CheckedPressed || s == ArtState::DisabledChecked; }
bool IsHover(ArtState s) { return s == ArtState::Hover || s == ArtState::CheckedHover; }
bool IsPressed(ArtState s) { return s == ArtState::Pressed || s == ArtState::CheckedPressed; }
bool IsDisabled(ArtState s) { return s == ArtState::Disabled || s == ArtState::DisabledChecked; }

// The largest font up to maxPixels that fits the text into the box.
QFont FittingFont(const QString& text, const QSize& box, bool chinese, int maxPixels, bool bold)
{
    // Text with CJK characters is set in the Chinese face, other text in Arial.
    const QString face = chinese ? QStringLiteral("宋体") : QStringLiteral("Arial");
    // Tries sizes from maxPixels down in one-pixel steps and returns the first whose single-line
    // width and line height fit. At 6 it stops testing and returns that size even if the text
    // overflows, so the result is never below 6. For example, with a cap of 15 and a box that
    // first fits at 11, it tries 15, 14, 13, 12 and 11.
    int px = std::max(6, maxPixels);
    for (; px > 6; --px) {
        QFont f = platform::MakeFont(face, -px, bold ? 700 : 400);
        const QFontMetrics fm(f);
        if (fm.horizontalAdvance(text) <= box.width() && fm.height() <= box.height())
            return f;
    }
    return platform::MakeFont(face, -px, bold ? 700 : 400);
}

// Counts any UTF-16 unit from U+2E80 up, where the CJK blocks begin, so surrogate halves and other
// high code points count too.
bool HasCjk(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x2E80)
            return true;
    }
    return false;
}

void DrawLabel(QPainter& p, const QRect& box, const QString& text, const QColor& color, int maxPixels, bool bold,
               Qt::Alignment align = Qt::AlignCenter)
{
    // Empty text, or a box under 4 pixels in either direction, draws nothing.
    if (text.isEmpty() || box.width() < 4 || box.height() < 4)
        return;
    p.setFont(FittingFont(text, box.size(), HasCjk(text), maxPixels, bold));
    p.setPen(color);
    // Single-line drawing matches the one-line measure FittingFont used.
    p.drawText(box, int(align) | Qt::TextSingleLine, text);
}

// The preset name's plates: the view writes the name on them in dark blue
// (0x850000), which needs a light face to be read.
bool IsLightPlate(const ArtEntry& e) { return e.type == ArtType::Bitmap && (e.id == 716 || e.id == 718); }

// The role labels over the level page's output columns (4200 + role in
// English, 4230 + role in Chinese).
bool IsRoleLabel(const ArtEntry& e) { return e.type == ArtType::Bitmap && e.id >= 4200 && e.id < 4260; }

// One font for every role label of a language: the largest that fits each
// role name on one line, so the row of labels reads evenly.
QFont RoleLabelFont(bool chinese, const QSize& box, int maxPixels)
{
    // The memo is keyed by language, box size and size cap. The mutex guards the function-local
    // map, which every caller shares.
    static std::mutex guard;
    static std::map<std::tuple<bool, int, int, int>, QFont> fonts;
    std::lock_guard lock(guard);
    const auto key = std::make_tuple(chinese, box.width(), box.height(), maxPixels);
    if (auto it = fonts.find(key); it != fonts.end())
        return it->second;
    // Scans roles 0 to 24 of the language's label block. Ids without an entry and empty labels are
    // skipped.
    const int base = chinese ? 4230 : 4200;
    QFont smallest;
    // Starting one pixel above the cap lets the first fitted font always win. After that, only a
    // smaller font replaces it, so every label gets the size of the tightest one.
    int pixels = maxPixels + 1;
    for (int role = 0; role < 25; ++role) {
        const ArtEntry* e = FindArt(ArtType::Bitmap, base + role);
        if (!e)
            continue;
        const QString label = QString::fromUtf8(e->Label());
        if (label.isEmpty())
            continue;
        const QFont f = FittingFont(label, box, HasCjk(label), maxPixels, false);
        if (f.pixelSize() < pixels) {
            pixels = f.pixelSize();
            smallest = f;
        }
    }
    // When no label is found, the memo stores a default-constructed font.
    fonts[key] = smallest;
    return smallest;
}

// Draws buttons and, with plate true, plates: a rounded vertical gradient with colours chosen by
// state, an optional top highlight, then the label fitted into an inset box.
void PaintButton(QPainter& p, const ArtEntry& e, const QSize& size, bool plate)
{
    // The half-pixel inset puts the one-pixel antialiased border on whole pixels.
    const QRectF r = QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    // The radius is capped at 5 and at a quarter of the height, so a 12-pixel-high face gets 3.
    const qreal radius = std::min<qreal>(5.0, size.height() / 4.0);
    const bool checked = IsChecked(e.state);
    // Plates count as disabled, so they never get the raised highlight.
    const bool disabled = IsDisabled(e.state) || plate;
    QColor top, bottom, border, text;
    if (plate) {
        top = QColor(0x16, 0x1a, 0x20);
        bottom = QColor(0x1b, 0x20, 0x27);
        border = QColor(0x33, 0x3b, 0x46);
        // A checked plate lights its text in a brighter accent, while its body keeps the dark
        // plate colours.
        text = IsChecked(e.state) ? ArtColors::Accent().lighter(130) : ArtColors::Text();
        if (IsLightPlate(e)) {
            top = QColor(0xe4, 0xe9, 0xf0);
            bottom = QColor(0xc9, 0xd1, 0xdc);
            border = ArtColors::Frame();
        }
    } else if (disabled) {
        top = bottom = QColor(0x2a, 0x2e, 0x34);
        border = QColor(0x3a, 0x40, 0x48);
        text = ArtColors::DimText().darker(115);
        if (checked)
            top = bottom = QColor(0x24, 0x3a, 0x4c);
    } else if (checked) {
        // A checked face brightens its top on hover and darkens its bottom further when pressed.
        top = ArtColors::Accent().lighter(IsHover(e.state) ? 125 : 112);
        bottom = ArtColors::Accent().darker(IsPressed(e.state) ? 150 : 125);
        border = ArtColors::Accent().lighter(150);
        text = Qt::white;
    } else {
        // Pressing puts the darker colour at the top, which reverses the gradient and makes the
        // face look sunken.
        top = IsPressed(e.state) ? QColor(0x22, 0x28, 0x30) : QColor(0x3a, 0x43, 0x4f);
        bottom = IsPressed(e.state) ? QColor(0x2c, 0x33, 0x3d) : QColor(0x25, 0x2b, 0x34);
        if (IsHover(e.state)) {
            top = top.lighter(125);
            bottom = bottom.lighter(120);
        }
        border = IsHover(e.state) || IsPressed(e.state) ? ArtColors::Accent() : ArtColors::Frame();
        text = ArtColors::Text();
    }
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(border, 1));
    p.drawRoundedRect(r, radius, radius);
    if (!plate && !disabled && !IsPressed(e.state) && size.height() > 8) {
        // A faint top highlight gives the raised look.
        p.setPen(QColor(255, 255, 255, checked ? 70 : 30));
        p.drawLine(QPointF(radius, 1.5), QPointF(size.width() - radius, 1.5));
    }
    const QString label = QString::fromUtf8(e.Label());
    // A pressed face shifts its label one pixel right and down.
    const int offset = IsPressed(e.state) ? 1 : 0;
    const QRect box = QRect(3 + offset, 1 + offset, size.width() - 6, size.height() - 2);
    // The label is capped at 15 pixels and at two thirds of the height, so a 24-pixel face allows
    // 15 and an 18-pixel face allows 12.
    const int maxPixels = std::min(15, size.height() * 2 / 3);
    // Role labels skip fitting their own text and take the font shared by all labels of their
    // language.
    if (plate && IsRoleLabel(e)) {
        if (label.isEmpty())
            return;
        p.setFont(RoleLabelFont(e.chinese, box.size(), maxPixels));
        p.setPen(text);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, label);
        return;
    }
    // A two-line layout is used only on plates at least 34 pixels high whose one-line fit falls
    // below 11 pixels.
    if (plate && size.height() >= 34 && FittingFont(label, box.size(), HasCjk(label), maxPixels, false).pixelSize() < 11) {
        // A tall plate whose label is too long for one line takes two lines:
        // split at the dash or space nearest the middle, else in the middle.
        int cut = int(label.size()) / 2;
        int best = -1;
        // Only inner positions count, so a leading or trailing dash or space is never a split
        // point; on a tie the earlier position is kept.
        for (int i = 1; i < label.size() - 1; ++i) {
            if ((label[i] == QLatin1Char('-') || label[i] == QLatin1Char(' ')) && (best < 0 || std::abs(i - cut) < std::abs(best - cut)))
                best = i;
        }
        if (best > 0)
            cut = label[best] == QLatin1Char('-') ? best + 1 : best;
        const QString first = label.left(cut).trimmed(), second = label.mid(cut).trimmed();
        // Each half is half the box less 2 pixels, and the two lines meet at the box's middle.
        const QRect top(box.x(), box.y() + 2, box.width(), box.height() / 2 - 2);
        const QRect bottom(box.x(), box.y() + box.height() / 2, box.width(), box.height() / 2 - 2);
        // The font is fitted to the half with more characters, at up to 13 pixels, so both lines
        // share one size.
        const QString longer = first.size() >= second.size() ? first : second;
        p.setFont(FittingFont(longer, top.size(), HasCjk(label), 13, false));
        p.setPen(text);
        p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, first);
        p.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, second);
        return;
    }
    // Buttons get bold labels, plates regular ones.
    DrawLabel(p, box, label, text, maxPixels, !plate);
}

// The level page's backgrounds keep their size, but the main window's page
// frame shows only their top 413 rows: the frame closes there.
int VisibleBackgroundHeight(const ArtEntry& e, const QSize& size)
{
    const bool levelPage = e.type == ArtType::Bitmap && (e.id == 523 || e.id == 7030);
    return levelPage ? std::min(size.height(), 413) : size.height();
}

// Panel backgrounds: a dark vertical gradient, a faint grid on wide panels, a rounded frame cut to
// the visible height, and a title bar when the entry has a label.
void PaintBackground(QPainter& p, const ArtEntry& e, const QSize& size)
{
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x23, 0x29, 0x31));
    g.setColorAt(1, QColor(0x17, 0x1b, 0x21));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    const QString title = QString::fromUtf8(e.Label());
    // A width of 400 pixels divides large panels, which get the grid and a bigger title, from
    // small ones.
    const bool large = size.width() >= 400;
    if (large) {
        // Faint grid as a technical backdrop, as one-pixel rectangles: the
        // same pixels as pen lines, without the line rasteriser, which hands
        // each batch of spans to worker threads and made the page
        // backgrounds the slowest part of start-up.
        const QColor line(255, 255, 255, 10);
        // Grid lines are 40 pixels apart. Vertical lines start at row 36 and stop 5 rows short of
        // the bottom, so an 800-pixel-wide panel gets 19 of them. Horizontal lines start at row 76
        // and are inset 6 pixels on the left and 5 on the right.
        for (int x = 40; x < size.width(); x += 40)
            p.fillRect(QRect(x, 36, 1, size.height() - 41), line);
        for (int y = 76; y < size.height(); y += 40)
            p.fillRect(QRect(6, y, size.width() - 11, 1), line);
    }
    p.setPen(QPen(ArtColors::Frame(), 1));
    p.setBrush(Qt::NoBrush);
    // The frame closes at the visible height, not at the bottom of the pixmap.
    p.drawRoundedRect(QRectF(2.5, 2.5, size.width() - 5.0, VisibleBackgroundHeight(e, size) - 5.0), 6, 6);
    if (!title.isEmpty()) {
        // The bar fills from row 3 to just above BackgroundTitleBottom. A wide panel gets 30 rows
        // with its accent rule at row 33; a narrow one gets 18 rows with the rule at row 21.
        const int barHeight = BackgroundTitleBottom(size) - 4;
        // A horizontal gradient fades the bar from a dark accent to transparent.
        QLinearGradient bar(0, 0, size.width(), 0);
        bar.setColorAt(0, ArtColors::Accent().darker(160));
        bar.setColorAt(1, QColor(0x23, 0x29, 0x31, 0));
        p.fillRect(QRect(3, 3, size.width() - 6, barHeight), bar);
        p.fillRect(QRect(3, 3 + barHeight, size.width() - 6, 1), ArtColors::Accent());
        DrawLabel(p, QRect(12, 3, size.width() - 24, barHeight), title, ArtColors::Text(), large ? 17 : 13, true,
                  Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// Pictures: a rounded panel with a radial gradient, special drawings for a few entries, and a
// centred label for the rest.
void PaintPicture(QPainter& p, const ArtEntry& e, const QSize& size)
{
    const QRectF r(1.5, 1.5, size.width() - 3.0, size.height() - 3.0);
    // The gradient radius is two thirds of the longer side, so the corners stay darker than the
    // centre without going black.
    QRadialGradient g(r.center(), std::max(r.width(), r.height()) / 1.5);
    g.setColorAt(0, QColor(0x33, 0x3c, 0x48));
    g.setColorAt(1, QColor(0x1a, 0x1f, 0x26));
    p.setBrush(g);
    p.setPen(QPen(ArtColors::Frame(), 1.5));
    p.drawRoundedRect(r, 8, 8);
    const QString label = QString::fromUtf8(e.Label());
    if (e.type == ArtType::Png && e.id == 654) {
        // The connector panel: a row of sockets.
        p.setPen(QPen(ArtColors::DimText(), 2));
        p.setBrush(QColor(0x12, 0x15, 0x1a));
        const int n = 9;
        for (int i = 0; i < n; ++i) {
            // Nine sockets of radius 22, each centred in an equal slot across the width, at 58% of
            // the height.
            const qreal cx = size.width() * (i + 0.5) / n;
            p.drawEllipse(QPointF(cx, size.height() * 0.58), 22, 22);
        }
        DrawLabel(p, QRect(12, 6, size.width() - 24, 24), label, ArtColors::Text(), 16, true, Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    if (e.type == ArtType::Bitmap && (e.id == 772 || e.id == 778)) {
        // The locked cover: an equaliser grid and curve behind a padlock.
        const QRectF grid = r.adjusted(40, 40, -40, -40);
        p.setPen(QPen(QColor(0x2c, 0x34, 0x3f), 1));
        for (int i = 0; i <= 10; ++i)
            p.drawLine(QPointF(grid.left() + grid.width() * i / 10, grid.top()),
                       QPointF(grid.left() + grid.width() * i / 10, grid.bottom()));
        for (int i = 0; i <= 6; ++i)
            p.drawLine(QPointF(grid.left(), grid.top() + grid.height() * i / 6),
                       QPointF(grid.right(), grid.top() + grid.height() * i / 6));
        QPainterPath curve;
        // A damped sine sampled every 4 pixels across the grid, swinging at most 18% of the grid
        // height about its middle.
        for (int x = 0; x <= int(grid.width()); x += 4) {
            const qreal t = x / grid.width();
            const qreal y = grid.center().y() - grid.height() * 0.18 * std::sin(t * 5.5) * std::exp(-t);
            if (x == 0)
                curve.moveTo(grid.left() + x, y);
            else
                curve.lineTo(grid.left() + x, y);
        }
        p.setPen(QPen(QColor(0x3d, 0x5a, 0x75), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        const QPointF c = r.center();
        p.setPen(QPen(ArtColors::Accent(), 9, Qt::SolidLine, Qt::RoundCap));
        // Arc angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half: the
        // shackle.
        p.drawArc(QRectF(c.x() - 30, c.y() - 82, 60, 70), 0, 180 * 16);
        p.drawLine(QPointF(c.x() - 30, c.y() - 47), QPointF(c.x() - 30, c.y() - 30));
        p.drawLine(QPointF(c.x() + 30, c.y() - 47), QPointF(c.x() + 30, c.y() - 30));
        p.setPen(Qt::NoPen);
        p.setBrush(ArtColors::Accent());
        // The padlock body is 96x72 pixels around the centre, and the keyhole is cut out in the
        // panel colour.
        p.drawRoundedRect(QRectF(c.x() - 48, c.y() - 32, 96, 72), 8, 8);
        p.setBrush(QColor(0x1a, 0x1f, 0x26));
        p.drawEllipse(QPointF(c.x(), c.y() + 0), 8, 8);
        p.drawRect(QRectF(c.x() - 3, c.y(), 6, 22));
        DrawLabel(p, QRect(0, int(c.y()) + 52, size.width(), 40), label, ArtColors::Text(), 26, true);
        return;
    }
    if (e.id == 712 || e.id == 713) {
        // Polarity: a sine wave, inverted for 180 degrees.
        QPainterPath wave;
        // One full period spans the width inside 10-pixel margins, centred at 45% of the height
        // with an amplitude of 22% of it.
        const qreal mid = size.height() * 0.45;
        const qreal amp = size.height() * 0.22 * (e.id == 713 ? -1 : 1);
        for (int x = 10; x <= size.width() - 10; ++x) {
            const qreal y = mid - amp * std::sin((x - 10) * 2 * M_PI / (size.width() - 20));
            if (x == 10)
                wave.moveTo(x, y);
            else
                wave.lineTo(x, y);
        }
        p.setPen(QPen(ArtColors::Accent(), 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        DrawLabel(p, QRect(4, size.height() - 30, size.width() - 8, 26), label, ArtColors::Text(), 16, true);
        return;
    }
    // Other pictures get a centred label inside the frame, capped at 22 pixels.
    DrawLabel(p, r.toRect().adjusted(6, 4, -6, -4), label, ArtColors::Text(), 22, true);
}

// A role's name in two lines, its position over its speaker ("FL" over
// "Midrange", "前置左" over "中频"); a name without a position takes one.
std::pair<QString, QString> RoleFaceLines(const QString& name)
{
    // CJK names of up to three characters stay on one line. Longer ones split with the extra
    // character on the first line, so five characters give 3 and 2.
    if (HasCjk(name)) {
        if (name.size() <= 3)
            return {name, QString()};
        const qsizetype cut = (name.size() + 1) / 2;
        return {name.left(cut), name.mid(cut)};
    }
    // Other names split at the first dash, which is dropped, so 'FL-Midrange' gives 'FL' and
    // 'Midrange'. A name without a dash stays on one line.
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return {name, QString()};
    return {name.left(dash), name.mid(dash + 1)};
}

// One font for the role faces of a language: the largest that fits every
// line of every role name into the face's text box.
QFont RoleFaceFont(bool chinese, const QSize& line, int maxPixels)
{
    // Memoised like RoleLabelFont, keyed by language, line size and cap, behind its own mutex.
    static std::mutex guard;
    static std::map<std::tuple<bool, int, int, int>, QFont> fonts;
    std::lock_guard lock(guard);
    const auto key = std::make_tuple(chinese, line.width(), line.height(), maxPixels);
    if (auto it = fonts.find(key); it != fonts.end())
        return it->second;
    QFont smallest;
    int pixels = maxPixels + 1;
    // Scans roles 1 to 24 through RoleFace. Each non-empty line is fitted bold, with the face
    // chosen by the chinese flag rather than by the text, and the smallest result wins.
    for (int role = 1; role < 25; ++role) {
        const ArtEntry* e = FindArt(ArtType::Png, RoleFace(role, chinese));
        if (!e)
            continue;
        const auto [first, second] = RoleFaceLines(QString::fromUtf8(e->Label()));
        for (const QString& text : {first, second}) {
            if (text.isEmpty())
                continue;
            const QFont f = FittingFont(text, line, chinese, maxPixels, true);
            if (f.pixelSize() < pixels) {
                pixels = f.pixelSize();
                smallest = f;
            }
        }
    }
    fonts[key] = smallest;
    return smallest;
}

// Round faces: the largest circle that fits with a pixel to spare, centred in the pixmap, lit from
// the upper left by a radial gradient.
void PaintPngFace(QPainter& p, const ArtEntry& e, const QSize& size)
{
    // Round faces with transparent corners, for the skin to show through.
    const qreal d = std::min(size.width(), size.height()) - 2.0;
    const QRectF r((size.width() - d) / 2, (size.height() - d) / 2, d, d);
    const bool checked = IsChecked(e.state);
    QRadialGradient g(r.center() - QPointF(d / 6, d / 6), d / 1.2);
    // Checked or pressed faces are accent-coloured; hover lightens either base by 30%.
    QColor base = checked || IsPressed(e.state) ? ArtColors::Accent() : QColor(0x3a, 0x43, 0x4f);
    if (IsHover(e.state))
        base = base.lighter(130);
    g.setColorAt(0, base.lighter(140));
    g.setColorAt(1, base.darker(160));
    p.setBrush(g);
    p.setPen(QPen(checked || IsHover(e.state) ? ArtColors::Accent().lighter(140) : ArtColors::Frame(), 1.5));
    p.drawEllipse(r);
    const QString label = QString::fromUtf8(e.Label());
    // A face with no label draws two overlapping rounded links instead of text.
    if (label.isEmpty()) {
        // Delay-link switches: a chain mark.
        p.setPen(QPen(Qt::white, std::max(1.5, d / 12)));
        p.setBrush(Qt::NoBrush);
        const qreal w = d * 0.28, h = d * 0.18;
        p.drawRoundedRect(QRectF(r.center().x() - w * 0.9, r.center().y() - h / 2, w, h), h / 2, h / 2);
        p.drawRoundedRect(QRectF(r.center().x() - w * 0.1, r.center().y() - h / 2, w, h), h / 2, h / 2);
        return;
    }
    if (IsRoleFace(e)) {
        // The text spans nearly the whole face: the round edge leaves room
        // at the middle, where the lines sit.
        const auto [first, second] = RoleFaceLines(label);
        // Each line is 30% of the diameter high, and two lines meet at the centre. For example, a
        // diameter of 62 gives 18-pixel lines and a font cap of 15.
        const int lineHeight = int(d * 0.3);
        const QRect box = r.toRect().adjusted(2, 0, -2, 0);
        const QSize line(box.width(), lineHeight);
        p.setFont(RoleFaceFont(e.chinese, line, std::max(8, int(d / 4))));
        p.setPen(Qt::white);
        const int cy = int(r.center().y());
        if (second.isEmpty()) {
            p.drawText(QRect(box.x(), cy - lineHeight / 2, box.width(), lineHeight), Qt::AlignCenter | Qt::TextSingleLine,
                       first);
        } else {
            p.drawText(QRect(box.x(), cy - lineHeight, box.width(), lineHeight), Qt::AlignHCenter | Qt::AlignBottom
                           | Qt::TextSingleLine, first);
            p.drawText(QRect(box.x(), cy, box.width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                       second);
        }
        return;
    }
    // Other labels are inset by 12% of the diameter at the sides and 25% at top and bottom, where
    // the circle narrows.
    DrawLabel(p, r.toRect().adjusted(int(d * 0.12), int(d * 0.25), -int(d * 0.12), -int(d * 0.25)), label, Qt::white,
              std::max(8, int(d / 4)), true);
}

// Fader track: tick marks on either side of a 5-pixel slot down the middle.
void PaintFaderChannel(QPainter& p, const QSize& size)
{
    p.fillRect(QRect(QPoint(0, 0), size), QColor(0x1a, 0x1f, 0x26));
    const qreal cx = size.width() / 2.0;
    p.setPen(QColor(255, 255, 255, 40));
    // Ticks are spaced a twentieth of the height apart, but at least 6 pixels, and stop 6 pixels
    // above the bottom.
    for (int y = 8; y < size.height() - 6; y += std::max(6, size.height() / 20)) {
        p.drawLine(QPointF(2, y), QPointF(cx - 5, y));
        p.drawLine(QPointF(cx + 5, y), QPointF(size.width() - 2, y));
    }
    QLinearGradient g(cx - 2, 0, cx + 2, 0);
    g.setColorAt(0, QColor(0x05, 0x06, 0x08));
    g.setColorAt(1, QColor(0x3a, 0x43, 0x4f));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(cx - 2.5, 4, 5, size.height() - 8.0), 2.5, 2.5);
}

// Disabled thumbs are grey, hovered ones accent-coloured, others light metal; a dark grip line
// crosses the middle.
void PaintThumb(QPainter& p, const ArtEntry& e, const QSize& size)
{
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    QLinearGradient g(0, 0, 0, size.height());
    const bool active = IsHover(e.state);
    const bool dim = IsDisabled(e.state);
    g.setColorAt(0, dim ? QColor(0x55, 0x5c, 0x66) : (active ? ArtColors::Accent().lighter(140) : QColor(0xd8, 0xdd, 0xe4)));
    g.setColorAt(1, dim ? QColor(0x3a, 0x40, 0x48) : (active ? ArtColors::Accent() : QColor(0x8e, 0x97, 0xa3)));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x10, 0x12, 0x16), 1));
    p.drawRoundedRect(r, 3, 3);
    p.setPen(QPen(dim ? QColor(0x2a, 0x2e, 0x34) : QColor(0x20, 0x24, 0x2a), 1.5));
    p.drawLine(QPointF(3, size.height() / 2.0), QPointF(size.width() - 3, size.height() / 2.0));
}

// Spin box: a framed dark field. ArrowsNone leaves only the frame; otherwise an arrow cell
// width/5.5 wide is drawn at each end.
void PaintSpin(QPainter& p, const ArtEntry& e, const QSize& size)
{
    p.fillRect(QRect(QPoint(0, 0), size), QColor(0x12, 0x16, 0x1b));
    p.setPen(QPen(ArtColors::Frame(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0));
    if (e.symbol == ArtSymbol::ArrowsNone)
        return;
    const qreal seg = size.width() / 5.5;
    const qreal h = size.height();
    auto arrow = [&](bool left, bool lit) {
        const qreal x0 = left ? 0 : size.width() - seg;
        // Lit inside the frame, which stays whole on both sides.
        if (lit)
            p.fillRect(QRectF(left ? 1 : x0, 1, seg - 1, h - 2), ArtColors::Accent().darker(140));
        QPainterPath tri;
        // The triangle's size is 28% of the smaller of the cell width and the height; its point
        // faces outward.
        const qreal cx = x0 + seg / 2, cy = h / 2, a = std::min(seg, h) * 0.28;
        if (left) {
            tri.moveTo(cx - a, cy);
            tri.lineTo(cx + a * 0.7, cy - a);
            tri.lineTo(cx + a * 0.7, cy + a);
        } else {
            tri.moveTo(cx + a, cy);
            tri.lineTo(cx - a * 0.7, cy - a);
            tri.lineTo(cx - a * 0.7, cy + a);
        }
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(lit ? QColor(Qt::white) : ArtColors::DimText());
        p.drawPath(tri);
    };
    // Both arrows are always drawn, and the symbol lights at most one of them.
    arrow(true, e.symbol == ArtSymbol::ArrowLeftLit);
    arrow(false, e.symbol == ArtSymbol::ArrowRightLit);
}

// Small symbols: close and minimise squares, where a hovered close square turns red; a two-link
// chain; and a round dot. Symbols without a drawing get a flat fill.
void PaintIcon(QPainter& p, const ArtEntry& e, const QSize& size)
{
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    const bool hover = IsHover(e.state);
    switch (e.symbol) {
    case ArtSymbol::Close:
    case ArtSymbol::Minimize: {
        p.setPen(Qt::NoPen);
        p.setBrush(hover ? (e.symbol == ArtSymbol::Close ? QColor(0xc8, 0x32, 0x32) : ArtColors::PanelLight().lighter(130))
                         : ArtColors::PanelLight());
        p.drawRoundedRect(r, 3, 3);
        p.setPen(QPen(ArtColors::Text(), 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = r.center();
        const qreal a = std::min(size.width(), size.height()) * 0.22;
        if (e.symbol == ArtSymbol::Close) {
            p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
            p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
        } else {
            p.drawLine(c + QPointF(-a, a * 0.6), c + QPointF(a, a * 0.6));
        }
        break;
    }
    case ArtSymbol::Link: {
        p.setPen(QPen(ArtColors::Accent().lighter(120), 1.6));
        p.setBrush(Qt::NoBrush);
        const qreal w = size.width() * 0.45, h = size.height() * 0.55, y = (size.height() - h) / 2;
        p.drawRoundedRect(QRectF(size.width() * 0.1, y, w, h), h / 2, h / 2);
        p.drawRoundedRect(QRectF(size.width() * 0.45, y, w, h), h / 2, h / 2);
        break;
    }
    case ArtSymbol::Dot:
    case ArtSymbol::DotLit: {
        const bool lit = e.symbol == ArtSymbol::DotLit;
        p.setPen(QPen(lit ? ArtColors::Accent().lighter(150) : (hover ? ArtColors::Text() : ArtColors::DimText()), 1.2));
        p.setBrush(lit ? ArtColors::Accent() : QColor(0x1a, 0x1f, 0x26));
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    }
    default:
        p.fillRect(r, ArtColors::PanelLight());
        break;
    }
}

// Draws one face onto a new pixmap of the given size. A null entry draws a plain unlabelled
// button.
QPixmap Render(const ArtEntry* e, QSize size)
{
    QPixmap pm(size);
    // Bitmaps are opaque like the 24-bit pictures they stand for; PNG faces
    // and the fader's thumb parts carry alpha to sit on the skin.
    const bool transparent = e && (e->type == ArtType::Png || e->kind == ArtKind::ThumbOverlay || e->kind == ArtKind::FaderThumb);
    // Opaque faces start from the panel colour, so any uncovered pixels match the panels.
    pm.fill(transparent ? Qt::transparent : ArtColors::Panel());
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!e) {
        ArtEntry plain;
        plain.kind = ArtKind::Button;
        PaintButton(p, plain, size, false);
        return pm;
    }
    // PNG buttons go to the round face painter before the kind switch.
    if (e->type == ArtType::Png && e->kind == ArtKind::Button) {
        PaintPngFace(p, *e, size);
        return pm;
    }
    // Output-page backgrounds have their own painter, which takes priority over the generic
    // background.
    if (e->kind == ArtKind::Background && IsOutputPageBackground(e->id)) {
        PaintOutputPageBackground(p, *e, size);
        return pm;
    }
    switch (e->kind) {
    case ArtKind::Background: PaintBackground(p, *e, size); break;
    case ArtKind::Button: PaintButton(p, *e, size, false); break;
    case ArtKind::Plate: PaintButton(p, *e, size, true); break;
    case ArtKind::Picture: PaintPicture(p, *e, size); break;
    case ArtKind::FaderChannel: PaintFaderChannel(p, size); break;
    case ArtKind::FaderThumb: PaintThumb(p, *e, size); break;
    case ArtKind::ThumbOverlay:
        p.setPen(QPen(ArtColors::Accent().lighter(130), 2));
        p.drawLine(QPointF(2, size.height() / 2.0), QPointF(size.width() - 2, size.height() / 2.0));
        break;
    case ArtKind::Spin: PaintSpin(p, *e, size); break;
    case ArtKind::Icon: PaintIcon(p, *e, size); break;
    case ArtKind::Mask:
        // A pill: black inside, pure white outside, hard edges so the
        // shape is exact.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRect(QPoint(0, 0), size), size.height() / 2.0, size.height() / 2.0);
        break;
    }
    return pm;
}

// Returns the face from the cache, or draws and caches it.
QPixmap CachedFace(ArtType type, int id, const ArtEntry* e, QSize size)
{
    // Backgrounds are drawn from their size and label alone: ids that look
    // the same (a page keeps one per state and language) share one drawing
    // instead of holding a full-page copy each.
    const bool byLook = e && e->kind == ArtKind::Background;
    // A shared face is drawn once per language: its label is part of the key.
    const bool byLabel = byLook || (e && e->shared);
    // The key holds the type, the id (or -1 for backgrounds), the size, and the label for
    // backgrounds and shared faces, so the same id at two sizes makes two entries.
    const auto key = std::make_tuple(int(type), byLook ? -1 : id, size.width(), size.height(),
                                     byLabel ? std::string(e->Label()) : std::string());
    FaceCache& cache = TheCache();
    if (const QPixmap* held = cache.Find(key))
        return *held;
    QPixmap pm = Render(e, size);
    // Inserting may evict older faces; the pixmap returned here is unaffected.
    cache.Insert(key, pm);
    return pm;
}

} // namespace

// Small panels keep their bar low: their first control sits 22 rows down.
int BackgroundTitleBottom(QSize size) { return 3 + (size.width() >= 400 ? 30 : 18) + 1; }

// True only for ids with a table entry; ArtPixmap still draws a plain button for the others.
bool HasArt(ArtType type, int id) { return FindArt(type, id) != nullptr; }

// The size comes from the entry through ArtSize; without an entry it is a valid, non-empty
// fallback, or else 80x24.
QPixmap ArtPixmap(ArtType type, int id, QSize fallback)
{
    const ArtEntry* e = FindArt(type, id);
    const QSize size = e ? ArtSize(*e, fallback) : (fallback.isValid() && !fallback.isEmpty() ? fallback : QSize(80, 24));
    return CachedFace(type, id, e, size);
}

// An explicit size overrides the table's; an invalid or empty size falls back to ArtPixmap with
// its default fallback.
QPixmap ArtPixmapFor(ArtType type, int id, QSize size)
{
    if (!size.isValid() || size.isEmpty())
        return ArtPixmap(type, id);
    return CachedFace(type, id, FindArt(type, id), size);
}

// Every later request draws its face again.
void ClearArtCache() { TheCache().Clear(); }

// The estimated bytes, as counted by FaceCache::Bytes.
qint64 ArtCacheBytes() { return TheCache().BytesHeld(); }

} // namespace resources
