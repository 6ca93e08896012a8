/*
 * Parses XML text into a TinyXML tree and lets callers walk it by handle. Once its encoding is
 * accepted, a load empties the tree and the set of handed-out addresses, then parses the bytes and
 * returns the first element. Navigation calls look their node up in that set, move through the
 * tree and record what they return, so a handle is valid only after some call has returned it.
 * Names, texts and attribute values point into the tree and die with the next load or the reader.
 */
#include "engine/resources/xml_reader.h"

#include "engine/graphics/whole_file.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <strings.h>
#include <unordered_set>

struct XmlReader::Doc {
  TiXmlDocument doc;
  std::unordered_set<const TiXmlElement*> handed_out;

  // The lookup compares addresses without reading the element, so a pointer into an earlier tree
  // can be tested after its memory is gone.
  TiXmlElement* known(XmlNode* node) const {
    auto* e = reinterpret_cast<TiXmlElement*>(node);
    return (e && handed_out.count(e)) ? e : nullptr;
  }
  XmlNode* give(TiXmlElement* e) {
    if (e) handed_out.insert(e);
    return reinterpret_cast<XmlNode*>(e);
  }
  // Clear deletes the nodes but leaves the error state, hence ClearError; the set goes too, as its
  // addresses now belong to deleted elements.
  void clear() {
    doc.Clear();
    doc.ClearError();
    handed_out.clear();
  }
};

namespace {

bool encoding_of(uint32_t encoding, TiXmlEncoding* out) {
  if (encoding == 0) *out = TIXML_ENCODING_UNKNOWN;
  else if (encoding == 1) *out = TIXML_ENCODING_UTF8;
  else return false;
  return true;
}

// The search starts with e itself, so callers pass the first candidate, not the node before it.
TiXmlElement* element_no_case(TiXmlElement* e, const char* name) {
  for (; e; e = e->NextSiblingElement())
    if (strcasecmp(e->Value(), name) == 0) return e;
  return nullptr;
}

const TiXmlAttribute* attribute_no_case(const TiXmlElement* e, const char* name) {
  for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
    if (strcasecmp(a->Name(), name) == 0) return a;
  return nullptr;
}

}  // namespace

XmlReader::XmlReader() : doc_(new Doc) {}
XmlReader::~XmlReader() {
  doc_->clear();
  delete doc_;
}

void XmlReader::Release() { delete this; }

XmlNode* XmlReader::LoadFile(const char* fileName, uint32_t encoding) {
  TiXmlEncoding enc;
  // Tested before clear(): an unsupported encoding leaves the current document and its handles
  // usable, while a null name or an unreadable file leaves the reader empty.
  if (!encoding_of(encoding, &enc)) return nullptr;
  doc_->clear();
  if (!fileName) return nullptr;
  // Read here rather than by TinyXML, so the text gets the same spare zero
  // bytes as parsed memory; line ends become '\n' as TinyXML's reader makes them.
  uint32_t size = 0;
  char* raw = static_cast<char*>(ReadWholeFile(fileName, &size));
  if (!raw || size == 0) {
    std::free(raw);
    return nullptr;
  }
  std::string text;
  text.reserve(size + 4);
  for (size_t i = 0; i < size; ++i) {
    // A '\r' before '\n' is dropped because the '\n' is copied in its own turn; a lone or final
    // '\r' becomes '\n'. So "a\r\nb\rc" is parsed as "a\nb\nc".
    if (raw[i] != '\r') text += raw[i];
    else if (i + 1 >= size || raw[i + 1] != '\n') text += '\n';
  }
  std::free(raw);
  text.append(4, '\0');
  doc_->doc.Parse(text.c_str(), nullptr, enc);
  if (doc_->doc.Error()) return nullptr;
  return Root();
}

XmlNode* XmlReader::ParseMemory(const void* data, uint32_t size, uint32_t encoding) {
  TiXmlEncoding enc;
  if (!encoding_of(encoding, &enc)) return nullptr;
  doc_->clear();
  if (!data || !size) return nullptr;
  // TinyXML steps over a whole multi-byte character at once, so a lead byte
  // at the very end would take it past the terminator: a few more zero bytes
  // keep every such step inside the buffer.
  std::string text(static_cast<const char*>(data), size);
  text.append(4, '\0');
  doc_->doc.Parse(text.c_str(), nullptr, enc);
  if (doc_->doc.Error()) return nullptr;
  return Root();
}

XmlNode* XmlReader::Root() { return doc_->give(doc_->doc.FirstChildElement()); }

XmlNode* XmlReader::FirstChild(XmlNode* node, const char* name) {
  TiXmlNode* parent = doc_->known(node);
  // A failed lookup passed on as node therefore searches the top level again: a null result from
  // one FirstChild, used as parent in the next, can yield the root element.
  if (!parent) parent = &doc_->doc;
  return doc_->give(name ? parent->FirstChildElement(name) : parent->FirstChildElement());
}

XmlNode* XmlReader::FirstChildNoCase(XmlNode* node, const char* name) {
  TiXmlNode* parent = doc_->known(node);
  if (!parent) parent = &doc_->doc;
  TiXmlElement* first = parent->FirstChildElement();
  return doc_->give(name ? element_no_case(first, name) : first);
}

XmlNode* XmlReader::NextSibling(XmlNode* node, const char* name) {
  TiXmlElement* e = doc_->known(node);
  if (!e) return nullptr;
  return doc_->give(name ? e->NextSiblingElement(name) : e->NextSiblingElement());
}

XmlNode* XmlReader::NextSiblingNoCase(XmlNode* node, const char* name) {
  TiXmlElement* e = doc_->known(node);
  if (!e) return nullptr;
  // Starts after e, or a node whose own name matches would be returned again and a caller's loop
  // would not end.
  TiXmlElement* next = e->NextSiblingElement();
  return doc_->give(name ? element_no_case(next, name) : next);
}

const char* XmlReader::Name(XmlNode* node, const char* def) {
  TiXmlElement* e = doc_->known(node);
  return e ? e->Value() : def;
}

const char* XmlReader::Text(XmlNode* node, const char* def) {
  TiXmlElement* e = doc_->known(node);
  const char* t = e ? e->GetText() : nullptr;
  return t ? t : def;
}

const char* XmlReader::Attribute(XmlNode* node, const char* name, const char* def) {
  TiXmlElement* e = doc_->known(node);
  const char* v = (e && name) ? e->Attribute(name) : nullptr;
  return v ? v : def;
}

double XmlReader::AttributeFloat(XmlNode* node, const char* name, float def) {
  // The null default tells a missing attribute from a present one: def is used only when it is
  // missing. Text with no leading number gives 0, and "2.5x" gives 2.5.
  const char* v = Attribute(node, name, nullptr);
  return v ? atof(v) : double(def);
}

int32_t XmlReader::AttributeInt(XmlNode* node, const char* name, int32_t def) {
  const char* v = Attribute(node, name, nullptr);
  return v ? atoi(v) : def;
}

const char* XmlReader::AttributeNoCase(XmlNode* node, const char* name, const char* def) {
  TiXmlElement* e = doc_->known(node);
  const TiXmlAttribute* a = (e && name) ? attribute_no_case(e, name) : nullptr;
  return a ? a->Value() : def;
}

double XmlReader::AttributeNoCaseFloat(XmlNode* node, const char* name, float def) {
  const char* v = AttributeNoCase(node, name, nullptr);
  return v ? atof(v) : double(def);
}

int32_t XmlReader::AttributeNoCaseInt(XmlNode* node, const char* name, int32_t def) {
  // As in AttributeInt, atoi stops at the first character that is not a digit, so "12.9" gives 12.
  const char* v = AttributeNoCase(node, name, nullptr);
  return v ? atoi(v) : def;
}

bool XmlReader::IsDescendant(XmlNode* node, XmlNode* ancestor) {
  TiXmlElement* e = doc_->known(node);
  if (!e) return false;
  const TiXmlNode* a = ancestor ? doc_->known(ancestor) : doc_->doc.FirstChildElement();
  if (!a) return false;
  // Starts at the parent, so a node is not its own descendant; with a null ancestor the root
  // element itself gives false.
  for (const TiXmlNode* p = e->Parent(); p; p = p->Parent())
    if (p == a) return true;
  return false;
}

XmlReader* CreateXmlReader() { return new (std::nothrow) XmlReader; }
