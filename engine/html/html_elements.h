// The elements the host makes itself for the layout library, for what the
// library leaves out of the old presentational attributes:
//   body    bgcolor -> background-color, text -> color, link -> the colour of its links
//   font    color as the old attributes read colours (the library takes only style values)
//   table, td, th  bgcolor -> background-color
//   td, th  colspan and rowspan kept within 1..1000 and 1..65534 (the library
//           reads outside its grid on other spans)
// An attribute counts below every style sheet of the page and its style
// attributes, and above the master style sheet, as HTML ranks such hints.
#pragma once

#include <litehtml.h>

#include <memory>
#include <string>

// The element for tag_name, or null when the library's own is right.
std::shared_ptr<litehtml::element> CreatePresentationalElement(const char* tag_name,
                                                               const std::shared_ptr<litehtml::document>& doc);

// A cell's colspan or rowspan (name) as the cell takes it: within 1..1000 or
// 1..65534, a value that is no number 1.
long SaneSpan(const char* name, const char* value);

// A colour attribute's value as "#rrggbb" by HTML's rules for old colour
// values ("FFF8E6", "#fc0", names, even "chucknorris"), "" when it gives none.
std::string LegacyColour(const std::string& value);
