#pragma once

#include "framework/core/FolderItem.h"
#include "framework/core/XmlNode.h"
#include "framework/core/XmlReadLimits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fw {

// An XML document held in memory: built node by node, saved to a file, loaded from one and
// walked. Texts are UTF-8; markup characters are escaped when saving. A handle: copies share
// the document.
//
// Characters that XML cannot carry (control characters other than tab, line feed and carriage
// return) are dropped from texts and attribute values when they are set, so that what is saved
// can always be read back. A text made only of blanks is stored so that it reads back whole.
class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&);
  XmlDocument& operator=(const XmlDocument&);

  XmlNode CreateElement(std::string_view name);
  XmlNode CreateTextNode(std::string_view text);
  XmlNode CreateComment(std::string_view text);
  // Append a node at document level and return it.
  XmlNode AppendChild(const XmlNode& child);

  // The first node at document level (the XML declaration is not a node): the root element, or
  // a comment or processing instruction that stands before it.
  XmlNode FirstChild() const;
  // The root element.
  XmlNode DocumentElement() const;

  // Replace the content with the document in file / in text. False, with the error set and the
  // document left empty, when it cannot be read, is not well-formed or goes past the read limits.
  // Only a regular file is read (never a pipe or a device, which could keep a read waiting).
  bool LoadXml(const FolderItem& file);
  bool LoadXmlString(std::string_view text);
  // Why the last load failed (XmlError::None after a success), in English for the debug log,
  // and the line where the reading stopped (0 when the error has no place).
  XmlError LastError() const;
  std::string ErrorMessage() const;
  std::int64_t ErrorLine() const;
  // The limits the next loads keep to (XmlReadLimits' defaults unless set).
  void SetReadLimits(const XmlReadLimits& limits);
  const XmlReadLimits& ReadLimits() const;

  // The document as text, with an XML declaration and indentation.
  std::string ToString() const;
  // Write ToString() to file, replacing it whole through a temporary file; false on failure,
  // which leaves any former file as it was, and `error`, when given, gets the system's error
  // number of the failure (WriteFileAtomically).
  bool SaveXml(const FolderItem& file, int* error = nullptr) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace fw
