#pragma once
// The program's artwork as data: every bitmap and PNG id the windows use,
// with its size, what it shows and its label in both languages. ArtPainter
// draws the faces from these rows; bitmaps and PNGs are separate id spaces.
#include <vector>

#include <QSize>

namespace resources {

enum class ArtType { Bitmap, Png };

enum class ArtKind {
    Background,   // a page or panel skin: dark panel, title, frames
    Button,       // a button face in one state
    Plate,        // a read-only label plate (drawn like a disabled button)
    Picture,      // an illustration (polarity, connector panel, logo)
    FaderChannel, // the groove of a fader
    FaderThumb,   // the knob of a fader
    ThumbOverlay, // the marker drawn over a thumb
    Spin,         // the arrow overlay of a numeric edit
    Icon,         // a small symbol (close, minimise, link, bypass)
    Mask,         // a shape mask: black inside, white outside
};

enum class ArtState { Normal, Hover, Pressed, Checked, CheckedHover, CheckedPressed, Disabled, DisabledChecked };

// Symbols of icons and spin faces.
enum class ArtSymbol { None, Close, Minimize, Link, Dot, DotLit, ArrowsNone, ArrowLeftLit, ArrowsUnlit, ArrowRightLit, Lock, Speaker };

struct ArtEntry {
    ArtType type = ArtType::Bitmap;
    int id = 0;
    ArtKind kind = ArtKind::Button;
    ArtState state = ArtState::Normal;
    int width = 0, height = 0; // 0: the control's rectangle decides
    const char* en = "";       // UTF-8 labels
    const char* cn = "";
    ArtSymbol symbol = ArtSymbol::None;
    bool chinese = false;      // the Chinese set of a bilingual pair
    bool shared = false;       // one face for both languages: drawn in the window's

    QSize Size() const { return QSize(width, height); }
    // Whether the face is drawn with its Chinese label: the entry's own
    // language, or for a shared face the window's at the time of drawing.
    bool DrawnChinese() const;
    const char* Label() const { return DrawnChinese() ? cn : en; }
};

const std::vector<ArtEntry>& AllArt();
// Null when the id has no row.
const ArtEntry* FindArt(ArtType type, int id);
// The size a face is drawn at: the row's size, else the fallback (the
// control's rectangle), else a size typical of the kind.
QSize ArtSize(const ArtEntry& entry, QSize fallback = QSize());

// The labels the output strip's background carries beside mix switches 1
// to 4 (the music sources A to D), in the window's language.
const char* StripMixLabel(int k);

// PNG faces of the speaker-role slots and buttons: each role (1..24) has its
// name on its face, normal, hover and pressed at base + 3 * role, one set
// per language.
constexpr int kRoleFaceEn = 7600;
constexpr int kRoleFaceCn = 7700;
constexpr int RoleFace(int role, bool chinese) { return (chinese ? kRoleFaceCn : kRoleFaceEn) + 3 * role; }
inline bool IsRoleFace(const ArtEntry& e)
{
    return e.type == ArtType::Png && e.id >= kRoleFaceEn + 3 && e.id < kRoleFaceCn + 75;
}

} // namespace resources
