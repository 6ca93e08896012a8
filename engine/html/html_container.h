// HtmlContainer: what the layout library asks of its host, answered by the
// engine. Text goes through the engine's bitmap fonts (XFont: the system's
// CJK faces on the 12-pixel grid), backgrounds, borders and list markers are
// drawn into a Texture (the "hdc" of every draw call), and local images are
// read through the file loader and the engine's image readers.
//
// The library speaks UTF-8; the fonts speak GBK, and Unicode for the
// characters GBK does not hold. Words are converted once and remembered. Text is split into words at spaces and between CJK characters,
// so Chinese lines wrap anywhere except before closing punctuation.
#pragma once

#include "engine/graphics/texture.h"

#include <litehtml.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class XFont;

class HtmlContainer final : public litehtml::document_container {
 public:
  // Maps an address found in a document (UTF-8, with the document's base) to
  // a name the file loader can read, or "" when it must not be read.
  using Resolver = std::function<std::string(const std::string& url, const std::string& base)>;
  // A link was clicked (the href as written, UTF-8).
  using LinkHandler = std::function<void(const std::string& href)>;

  HtmlContainer();
  ~HtmlContainer();

  void SetViewport(int width, int height);
  void SetResolver(Resolver r) { resolver_ = std::move(r); }
  void SetLinkHandler(LinkHandler h) { onLink_ = std::move(h); }
  litehtml::context* Context() { return &context_; }
  // Rules applied after every document's own: the root element stays a
  // plain block (the layout library fails on a root laid out as a table part).
  litehtml::css* FixedStyles() { return &fixed_; }
  // Splits a UTF-8 text into words as documents are split (a space is " ").
  static void SplitWords(const char* utf8, std::vector<std::string>* words);

  // ---- litehtml::document_container ----
  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override;
  void delete_font(litehtml::uint_ptr hFont) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                 litehtml::web_color color, const litehtml::position& pos) override;
  int pt_to_px(int pt) const override;
  int get_default_font_size() const override;
  const litehtml::tchar_t* get_default_font_name() const override;
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                    bool root) override;
  void set_caption(const litehtml::tchar_t* caption) override;
  void set_base_url(const litehtml::tchar_t* base_url) override;
  void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
  void set_cursor(const litehtml::tchar_t* cursor) override;
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                bool valid_y) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
  void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                  const std::function<void(const litehtml::tchar_t*)>& on_space) override;

  const std::string& Cursor() const { return cursor_; }
  int ViewportWidth() const { return viewW_; }
  int ViewportHeight() const { return viewH_; }
  // How often a document asked for something outside its text (an image, a
  // style sheet): a layout that asked may come out otherwise another time.
  size_t OutsideAsks() const { return outsideAsks_; }
  // Forgets the words converted for drawing; they are converted again when next measured.
  void ForgetConvertedWords() { gbk_.clear(); }

 private:
  struct Face;
  struct Font;
  // A word of the layout library's text for the fonts, converted once: GBK
  // (plat::Utf8ToGbk: the nearest form of a character GBK lacks; the text is
  // whole characters, so no '?' that was not in it), and where it holds
  // characters GBK has no form for, runs of GBK and of those characters.
  struct Run {
    std::string gbk;
    std::u32string other;                // when not empty, the run is these characters
  };
  struct Word {
    std::string gbk;
    std::vector<Run> runs;               // empty: the word is gbk
  };
  const Word& Converted(const char* utf8);
  int Width(const Word& w, XFont& font);
  Texture* Image(const std::string& src, const std::string& base);
  plat::RECT Clip(Texture* t) const;
  void Fill(Texture* t, int x, int y, int w, int h, litehtml::web_color c);

  litehtml::context context_;
  litehtml::css fixed_;
  std::map<std::string, std::unique_ptr<Face>> faces_;
  std::string defaultFace_;             // UTF-8
  std::unordered_map<std::string, Word> gbk_;
  std::map<std::string, std::unique_ptr<Texture>> images_;   // by resolved name; null = unreadable
  std::vector<plat::RECT> clips_;
  int viewW_ = 0, viewH_ = 0;
  Resolver resolver_;
  LinkHandler onLink_;
  std::string cursor_;
  size_t outsideAsks_ = 0;
};
