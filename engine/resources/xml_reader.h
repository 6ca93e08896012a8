// XmlReader: a read-only XML document over TinyXML whose node handles are
// checked: every node argument must be one the reader handed out since its
// last load (null where stated), so a stale or foreign pointer gets the
// default instead of being followed. Text is passed through as it is (GBK).
// Made by CreateXmlReader, freed by Release. Main thread only.
#pragma once

#include <cstdint>

struct XmlNode;   // opaque handle: the address of an element of the document

class XmlReader {
public:
  virtual void Release();                                                    // deletes the object
  virtual XmlNode* LoadFile(const char* fileName, uint32_t encoding);        // 0 unknown, 1 UTF-8, else null; CWD-relative
  virtual XmlNode* ParseMemory(const void* data, uint32_t size, uint32_t encoding);  // exactly size bytes
  virtual XmlNode* Root();                                                   // first element of the document
  virtual XmlNode* FirstChild(XmlNode* node, const char* name);              // node null/unknown: the document
  virtual XmlNode* FirstChildNoCase(XmlNode* node, const char* name);
  virtual XmlNode* NextSibling(XmlNode* node, const char* name);             // unknown node: null
  virtual XmlNode* NextSiblingNoCase(XmlNode* node, const char* name);
  virtual const char* Name(XmlNode* node, const char* def);
  virtual const char* Text(XmlNode* node, const char* def);                  // text of the first child, when it is text
  virtual const char* Attribute(XmlNode* node, const char* name, const char* def);
  virtual double AttributeFloat(XmlNode* node, const char* name, float def);
  virtual int32_t AttributeInt(XmlNode* node, const char* name, int32_t def);
  virtual const char* AttributeNoCase(XmlNode* node, const char* name, const char* def);  // first match in document order
  virtual double AttributeNoCaseFloat(XmlNode* node, const char* name, float def);
  virtual int32_t AttributeNoCaseInt(XmlNode* node, const char* name, int32_t def);
  virtual bool IsDescendant(XmlNode* node, XmlNode* ancestor);               // ancestor null: the root element
  virtual ~XmlReader();

protected:
  XmlReader();
  friend XmlReader* CreateXmlReader();

private:
  struct Doc;
  Doc* doc_;
};

XmlReader* CreateXmlReader();   // null only when memory runs out
