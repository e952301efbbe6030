#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace fw {

class XmlDocument;

// A node of an XML document: an element, a text, a comment... A handle: copies refer to the
// same node, and a node keeps its document alive. A null node (the end of a walk) answers ""
// and null to everything.
class XmlNode {
 public:
  enum class Kind { Null, Element, Text, Comment, ProcessingInstruction, Document, Other };

  XmlNode();
  ~XmlNode();
  XmlNode(const XmlNode&);
  XmlNode& operator=(const XmlNode&);

  bool IsNull() const;
  explicit operator bool() const { return !IsNull(); }
  Kind GetType() const;
  bool IsElement() const { return GetType() == Kind::Element; }
  bool IsText() const { return GetType() == Kind::Text; }

  // An element's tag name; "#text", "#comment" for those nodes.
  std::string Name() const;
  // The text of a text or comment node; "" for an element (its text is its first child's value).
  std::string Value() const;
  void SetValue(std::string_view value);

  // An element's attribute; "" when absent.
  std::string GetAttribute(std::string_view name) const;
  bool HasAttribute(std::string_view name) const;
  void SetAttribute(std::string_view name, std::string_view value);

  // Append child as this node's last child and return it.
  XmlNode AppendChild(const XmlNode& child);

  XmlNode FirstChild() const;
  XmlNode LastChild() const;
  XmlNode NextSibling() const;
  XmlNode PreviousSibling() const;
  XmlNode Parent() const;
  int ChildCount() const;
  // Child i, counted from 0; a null node outside 0..ChildCount()-1.
  XmlNode Child(int index) const;

  friend bool operator==(const XmlNode& a, const XmlNode& b);

  // The layer's own representation; opaque to program code.
  struct Impl;
  explicit XmlNode(std::shared_ptr<Impl> impl);

 private:
  friend class XmlDocument;
  std::shared_ptr<Impl> impl_;
};

}  // namespace fw
