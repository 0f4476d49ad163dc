/*
 * Holds up to one PNG id per face slot (normal, hover and pressed, both unchecked and checked,
 * plus two disabled faces) and an optional Chinese set of six. Ids without known artwork are
 * stored as 0. When drawing, an empty face falls back to the nearest earlier one in slot order.
 * The Chinese set is used when it is loaded and g_bChinese is set. Faces are drawn at the size of
 * the normal image. Hover and check changes are shared with up to two partner buttons, whose links
 * are dropped when the button is hidden.
 */
#include "widgets/BtnPng.h"

#include <QMouseEvent>
#include <QPainter>

#include "model/Globals.h"
#include "platform/gui/DisabledLook.h"
#include "resources/ArtPainter.h"

using namespace platform;

namespace {
// An id the artwork does not know counts as a face without an image.
UINT Known(UINT id) { return resources::HasArt(resources::ArtType::Png, int(id)) ? id : 0; }
} // namespace

CBtnPng::CBtnPng(QWidget* parent) : Button(parent, 0, BS_OWNERDRAW | WS_VISIBLE)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CBtnPng::LoadImages(UINT normal, UINT hover, UINT pressed)
{
    m_nImages[kNormal] = Known(normal);
    m_nImages[kHover] = Known(hover);
    m_nImages[kPressed] = Known(pressed);
    // The window takes the normal image's size only when that image is known. raise() puts the
    // button above its siblings.
    if (m_nImages[kNormal]) {
        const QPixmap face = resources::PngArt(int(normal));
        SetWindowSize(face.width(), face.height());
    }
    raise();
    update();
}

void CBtnPng::LoadCheckedImages(UINT normal, UINT hover, UINT pressed)
{
    m_nImages[kCheckedNormal] = Known(normal);
    m_nImages[kCheckedHover] = Known(hover);
    m_nImages[kCheckedPressed] = Known(pressed);
    update();
}

void CBtnPng::LoadChineseImages(UINT normal, UINT hover, UINT pressed, UINT checkedNormal, UINT checkedHover,
                                UINT checkedPressed)
{
    const UINT ids[6] = {Known(normal), Known(hover), Known(pressed), Known(checkedNormal), Known(checkedHover),
                         Known(checkedPressed)};
    std::copy(ids, ids + 6, m_nChinese);
    m_bChineseLoaded = true;
    update();
}

void CBtnPng::LoadDisabledImages(UINT unchecked, UINT checked)
{
    m_nImages[kDisabled] = Known(unchecked);
    m_nImages[kDisabledChecked] = Known(checked);
    // When a disabled image is known, the window is resized to it as well, so it overrides the
    // size from LoadImages if called later.
    if (m_nImages[kDisabled]) {
        const QPixmap face = resources::PngArt(int(unchecked));
        SetWindowSize(face.width(), face.height());
    }
    raise();
    update();
}

void CBtnPng::SetCheck(int checked)
{
    const bool value = checked != 0;
    // Returns early when nothing changes, so partners are only told on a real change.
    if (value == m_bChecked)
        return;
    m_bChecked = value;
    SetPartnersHover(m_bChecked);
    update();
}

bool CBtnPng::ShowWindow(int nCmdShow)
{
    if (nCmdShow == SW_HIDE)
        m_pPartners[0] = m_pPartners[1] = nullptr;
    update();
    return Button::ShowWindow(nCmdShow);
}

void CBtnPng::SetHover(bool hover)
{
    m_bHovered = hover;
    update();
}

void CBtnPng::SetPartnersHover(bool hover)
{
    SetHoverOnPartners(m_pPartners, m_bChecked, hover);
}

CBtnPng::UINT CBtnPng::CurrentImageId() const
{
    // Resolve in compositing order: a face without an image repeats the one
    // before it.
    UINT resolved[kFaces] = {};
    UINT previous = 0;
    // Example: normal 10, hover 0, pressed 12 resolve to 10, 10 and 12. Leading empty slots stay
    // 0, which DrawItem treats as drawing nothing.
    for (int f = 0; f < kFaces; ++f) {
        if (m_nImages[f])
            previous = m_nImages[f];
        resolved[f] = previous;
    }
    UINT chinese[6] = {};
    // A missing Chinese face repeats the Chinese face before it, and the first ones fall back to
    // the resolved disabled-checked face.
    previous = resolved[kDisabledChecked];
    for (int f = 0; f < 6; ++f) {
        if (m_nChinese[f])
            previous = m_nChinese[f];
        chinese[f] = previous;
    }
    if (IsDisabledItself(this))
        return resolved[m_bChecked ? kDisabledChecked : kDisabled];
    // Disabled through its window, the resting face of its check state (drawn dimmed).
    int face = m_bChecked ? kCheckedNormal : kNormal;
    if (m_bHovered && isEnabled())
        face += m_bPressed ? 2 : 1;
    if (m_bChineseLoaded && g_bChinese)
        return chinese[face];
    return resolved[face];
}

void CBtnPng::DrawItem(QPainter& painter)
{
    const UINT id = CurrentImageId();
    if (id == 0)
        return;
    // Every face is drawn at the size of the normal image.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // This pixmap only supplies the target size. When there is no normal image, the current face
    // sets its own size.
    const QPixmap normal = resources::PngArt(int(m_nImages[kNormal] ? m_nImages[kNormal] : id), size());
    const QPixmap face = resources::PngArt(int(id));
    // Dimmed through its window: darkened, not faded, so the role label the
    // page prints beneath the button stays hidden.
    const bool dimmed = !isEnabled() && !IsDisabledItself(this);
    painter.drawPixmap(QRect(QPoint(0, 0), normal.size()), dimmed ? DimmedFace(face) : face);
}

void CBtnPng::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    // Hover is only set here, on entering. Clearing it is left to leaveEvent.
    if (!m_bHovered && rect().contains(pt)) {
        m_bHovered = true;
        SetPartnersHover(true);
        update();
    }
    m_moveNotifier.OnMove(*this, event, pt);
    Button::mouseMoveEvent(event);
}

void CBtnPng::leaveEvent(QEvent* event)
{
    m_bHovered = false;
    update();
    SetPartnersHover(false);
    Button::leaveEvent(event);
}

void CBtnPng::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Only a left press sets the pressed face. The release clears the mark without repainting.
        m_bPressed = true;
        update();
    }
    Button::mousePressEvent(event);
}

void CBtnPng::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bPressed = false;
    Button::mouseReleaseEvent(event);
}
