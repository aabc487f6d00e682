#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geom/Geom.h"
#include "platform/text/TextFormat.h"
#include "pxe/PxSprite.h"
#include "pxe/text/PxTextBorderStyle.h"
#include "pxe/text/PxTextFormat.h"

namespace kit {
class BitmapData;
class TextField;
}  // namespace kit

namespace pxe {

// A sprite whose picture is a piece of text. An off-screen platform text
// field lays the text out in the sprite's font, size, colour and alignment;
// the sprite renders that field into a graphic of its own, with an optional
// shadow or outline made of extra copies of the text in the border colour,
// and from then on draws, scales, turns and fades like any other sprite.
//
// Rebuilding is lazy: a change only marks the picture stale, and it is
// rebuilt once, the next time something needs it (drawing, reading the size,
// updating the hitbox, a forced frame redraw), however many changes came
// before. Setters that find their value unchanged mark nothing.
//
// The text colour lives in the text format: `color` never tints the picture,
// while alpha fades it as usual.
class PxText : public PxSprite {
  KIT_CLASS(PxText)
  // An absent or empty text is kept as "" while the field shows one space,
  // so that the first picture gets a line's height. A field width of 0 or
  // less sizes the field to its text.
  explicit PxText(double x = 0, double y = 0, double fieldWidth = 0, std::optional<std::string> text = std::nullopt,
                  int size = 8, bool useEmbeddedFont = true);
  ~PxText() override;

  // ---- style ------------------------------------------------------------------------
  // Sets everything at once and returns the sprite. An absent font selects
  // the default font (embedded) or leaves the font alone (system font); an
  // absent alignment is left alone; an absent border style is NONE. Border
  // size and quality go back to 1.
  PxText& setFormat(std::optional<std::string> font = std::nullopt, int size = 8, uint32_t color = 0xFFFFFFFF,
                    std::optional<std::string> alignment = std::nullopt,
                    std::optional<PxTextBorderStyle> borderStyle = std::nullopt, uint32_t borderColor = 0,
                    bool useEmbeddedFont = true);

  const std::string& text() const { return text_; }
  virtual std::string set_text(std::string text);
  int size() const;
  virtual int set_size(int size);
  // The font last chosen with set_font: a family name. A font asset id is
  // turned into the family it is registered under; absent means the
  // engine's default font. Returns the name stored.
  const std::string& font() const { return _font; }
  std::string set_font(std::optional<std::string> font);
  // A font name handed to the platform as it is.
  std::string systemFont() const;
  std::string set_systemFont(std::string font);
  // "left", "center", "right" or "justify".
  std::string alignment() const;
  std::string set_alignment(std::string alignment);
  // The text field's width; 0 or less sizes the field to its text (no word
  // wrap), more fixes the width and wraps words.
  double fieldWidth() const { return get_fieldWidth(); }
  double get_fieldWidth() const;
  double set_fieldWidth(double width);
  bool autoSize() const;
  bool set_autoSize(bool on);
  bool wordWrap() const;
  bool set_wordWrap(bool on);

  PxTextBorderStyle borderStyle() const { return borderStyle_; }
  PxTextBorderStyle set_borderStyle(PxTextBorderStyle style);
  // 0xAARRGGBB; a colour that is not opaque draws the border through a
  // separate layer faded by its alpha.
  uint32_t borderColor() const { return borderColor_; }
  uint32_t set_borderColor(uint32_t color);
  // The distance of the outermost copies, in pixels.
  double borderSize() const { return borderSize_; }
  double set_borderSize(double size);
  // 0..1: how many intermediate copies lie between the text and borderSize.
  double borderQuality() const { return borderQuality_; }
  double set_borderQuality(double quality);

  uint32_t set_color(uint32_t color) override;

  // ---- picture ----------------------------------------------------------------------
  void draw() override;
  double get_width() const override;
  double get_height() const override;
  void updateHitbox() override;
  void drawFrame(bool force = false) override;
  void updateColorTransform() override;
  void calcFrame(bool evenInTileMode = false) override;
  std::shared_ptr<PxGraphic> set_graphic(std::shared_ptr<PxGraphic> graphic) override;
  std::shared_ptr<PxFramesCollection> set_frames(std::shared_ptr<PxFramesCollection> frames) override;
  void destroy() override;

  // Rebuilds the picture when it is stale.
  void regenGraphic();
  bool regenPending() const { return _regen; }

  // ---- data -------------------------------------------------------------------------
  // Lays out and renders the text; null after destroy.
  std::shared_ptr<kit::TextField> textField;
  // How far the text sits from its shadow, in border sizes: (1, 1) draws the
  // text at the origin with the shadow below and to the right.
  std::shared_ptr<PxPoint> shadowOffset;
  // Formats over ranges of the text, applied in order over the default one.
  std::vector<std::shared_ptr<PxTextFormatRange>> _formatRanges;

 protected:
  // Draws the text field into `bitmap` through `_matrix`, unsmoothed. Every
  // copy of the text, border copies included, goes through here.
  virtual void drawTextFieldTo(kit::BitmapData& bitmap);
  void applyBorderStyle();
  // Gives the field its formats for one drawing pass, in the border colours
  // when asked.
  void applyFormats(kit::TextFormat& format, bool withBorderColor = false);
  static void copyTextFormat(const kit::TextFormat& from, kit::TextFormat& to, bool withAlignment = true);

  kit::TextFormat _defaultFormat;
  kit::TextFormat _formatAdjusted;

 private:
  // The default format as the field's default and over the whole text.
  void applyDefaultFormat();
  // The size of the picture the current text needs.
  void measure(double& width, double& height) const;
  // Makes a new picture of the size, or clears the current one.
  void preparePicture(double width, double height);
  void drawBorderCopy();
  void drawText();

  std::string text_;
  PxTextBorderStyle borderStyle_ = PxTextBorderStyle::NONE;
  uint32_t borderColor_ = 0;
  double borderSize_ = 1;
  double borderQuality_ = 1;
  std::string _font;
  bool _regen = true;
  std::shared_ptr<kit::BitmapData> _borderPixels;
  std::optional<kit::ColorTransform> _borderColorTransform;
  bool _hasBorderAlpha = false;
};

}  // namespace pxe
