/*
 * Implements XmlDocument and XmlNode as handles over Qt's DOM. Each XmlNode holds a shared Impl,
 * built by wrapNode, that pairs the QDomNode with its QDomDocument. XmlDocument's Impl holds the
 * document, the last load's XmlCheck and the read limits, all shared by copies. Loading runs
 * CheckXml over the bytes first, then QDomDocument::setContent, and then strips the declaration.
 * Saving prepends a fixed UTF-8 declaration and writes through WriteFileAtomically. Texts,
 * comments and attribute values pass through cleanText when set.
 */
#include "framework/core/XmlDocument.h"

#include "framework/core/AtomicWrite.h"
#include "framework/core/RegularFile.h"

#include <QDomDocument>
#include <QList>

#include <cstdint>
#include <optional>

namespace fw {

// Made only by wrapNode, which gives no Impl for a null QDomNode, so a handle is null when impl_
// is empty or its node has been nulled.
struct XmlNode::Impl {
  QDomDocument doc;  // keeps the document alive as long as the node
  QDomNode node;
};

struct XmlDocument::Impl {
  QDomDocument doc;
  XmlCheck error;
  XmlReadLimits limits;

  // Every failing load ends here. The document is emptied, so the former content never survives a
  // failed load. The check is kept for LastError, ErrorMessage and ErrorLine, and false is
  // returned so callers can return the call directly.
  bool Fail(XmlCheck check) {
    doc = QDomDocument();
    error = std::move(check);
    return false;
  }
};

namespace {

QString toQ(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The XML 1.0 character ranges: tab, line feed and carriage return, excluding other controls,
// surrogates and U+FFFE and U+FFFF.
bool xmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Text as XML can carry it: characters it cannot hold are dropped.
QString cleanText(std::string_view s) {
  const QString q = toQ(s);
  bool clean = true;
  // A first pass only tests, so the common clean text is returned without building a copy.
  for (char32_t c : q.toUcs4())
    if (!xmlChar(c)) clean = false;
  if (clean) return q;
  QString out;
  for (char32_t c : q.toUcs4())
    if (xmlChar(c)) out.append(QString::fromUcs4(&c, 1));
  return out;
}

// A text node for s. A text made only of blanks goes into a CDATA section: the parser drops
// blank-only text nodes, but keeps CDATA.
QDomNode makeText(QDomDocument& doc, std::string_view s) {
  const QString q = cleanText(s);
  // An empty text stays a plain text node, while "  \n" becomes CDATA.
  if (!q.isEmpty() && q.trimmed().isEmpty()) return doc.createCDATASection(q);
  return doc.createTextNode(q);
}

// Skip the XML declaration, which the DOM keeps as a processing instruction.
QDomNode skipDeclaration(QDomNode n) {
  while (!n.isNull() && n.isProcessingInstruction() && n.nodeName() == QLatin1String("xml")) n = n.nextSibling();
  return n;
}

}  // namespace

// ---- XmlNode --------------------------------------------------------------------------------

XmlNode::XmlNode() = default;
XmlNode::~XmlNode() = default;
XmlNode::XmlNode(const XmlNode&) = default;
XmlNode& XmlNode::operator=(const XmlNode&) = default;
XmlNode::XmlNode(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

namespace {
// Declared ahead because the walk methods below use it, and it needs XmlNode::Impl complete.
std::shared_ptr<XmlNode::Impl> wrapNode(const QDomDocument& doc, const QDomNode& n);
}

bool XmlNode::IsNull() const { return !impl_ || impl_->node.isNull(); }

XmlNode::Kind XmlNode::GetType() const {
  if (IsNull()) return Kind::Null;
  switch (impl_->node.nodeType()) {
    case QDomNode::ElementNode: return Kind::Element;
    case QDomNode::TextNode:
    case QDomNode::CDATASectionNode: return Kind::Text;
    case QDomNode::CommentNode: return Kind::Comment;
    case QDomNode::ProcessingInstructionNode: return Kind::ProcessingInstruction;
    case QDomNode::DocumentNode: return Kind::Document;
    default: return Kind::Other;
  }
}

std::string XmlNode::Name() const {
  if (IsNull()) return {};
  // A CDATA section, which makeText makes for blank-only text, reports "#text" like a plain text
  // node, matching GetType, which gives Text for both.
  if (impl_->node.isCDATASection()) return "#text";
  return impl_->node.nodeName().toStdString();
}

std::string XmlNode::Value() const { return IsNull() ? std::string() : impl_->node.nodeValue().toStdString(); }

void XmlNode::SetValue(std::string_view value) {
  // Cleaned like a created text, so a value set here can be saved and read back.
  if (!IsNull()) impl_->node.setNodeValue(cleanText(value));
}

std::string XmlNode::GetAttribute(std::string_view name) const {
  if (IsNull() || !impl_->node.isElement()) return {};
  return impl_->node.toElement().attribute(toQ(name)).toStdString();
}

bool XmlNode::HasAttribute(std::string_view name) const {
  return !IsNull() && impl_->node.isElement() && impl_->node.toElement().hasAttribute(toQ(name));
}

void XmlNode::SetAttribute(std::string_view name, std::string_view value) {
  if (IsNull() || !impl_->node.isElement()) return;
  QDomElement e = impl_->node.toElement();
  e.setAttribute(toQ(name), cleanText(value));
}

XmlNode XmlNode::AppendChild(const XmlNode& child) {
  if (IsNull() || child.IsNull()) return {};
  // QDomNode::appendChild first takes a node out of its former parent, so appending a node that
  // already stands in the tree moves it.
  impl_->node.appendChild(child.impl_->node);
  return child;
}

// Each walk wraps the neighbour in a new Impl that shares this node's document. A null neighbour,
// past either end, becomes a null XmlNode through wrapNode.
#define FW_XML_WALK(fn, expr)                              \
  XmlNode XmlNode::fn() const {                            \
    if (IsNull()) return {};                               \
    return XmlNode(wrapNode(impl_->doc, impl_->node.expr)); \
  }
FW_XML_WALK(FirstChild, firstChild())
FW_XML_WALK(LastChild, lastChild())
FW_XML_WALK(NextSibling, nextSibling())
FW_XML_WALK(PreviousSibling, previousSibling())
FW_XML_WALK(Parent, parentNode())
#undef FW_XML_WALK

int XmlNode::ChildCount() const { return IsNull() ? 0 : static_cast<int>(impl_->node.childNodes().count()); }

XmlNode XmlNode::Child(int index) const {
  // The index is checked against ChildCount, so a negative or past-the-end index gives a null
  // node.
  if (IsNull() || index < 0 || index >= ChildCount()) return {};
  return XmlNode(wrapNode(impl_->doc, impl_->node.childNodes().at(index)));
}

bool operator==(const XmlNode& a, const XmlNode& b) {
  // Two null handles are equal whatever their Impl. Otherwise QDomNode's == tells whether both
  // refer to the same node, so handles reached by separate walks compare equal.
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
  return a.impl_->node == b.impl_->node;
}

namespace {
std::shared_ptr<XmlNode::Impl> wrapNode(const QDomDocument& doc, const QDomNode& n) {
  if (n.isNull()) return nullptr;
  auto impl = std::make_shared<XmlNode::Impl>();
  impl->doc = doc;
  impl->node = n;
  return impl;
}
}  // namespace

// ---- XmlDocument ----------------------------------------------------------------------------

XmlDocument::XmlDocument() : impl_(std::make_shared<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(const XmlDocument&) = default;
XmlDocument& XmlDocument::operator=(const XmlDocument&) = default;

XmlNode XmlDocument::CreateElement(std::string_view name) {
  // The element belongs to this document but stands nowhere until it is appended.
  return XmlNode(wrapNode(impl_->doc, impl_->doc.createElement(toQ(name))));
}

XmlNode XmlDocument::CreateTextNode(std::string_view text) {
  return XmlNode(wrapNode(impl_->doc, makeText(impl_->doc, text)));
}

XmlNode XmlDocument::CreateComment(std::string_view text) {
  return XmlNode(wrapNode(impl_->doc, impl_->doc.createComment(cleanText(text))));
}

XmlNode XmlDocument::AppendChild(const XmlNode& child) {
  if (child.IsNull()) return {};
  impl_->doc.appendChild(child.impl_->node);
  return child;
}

XmlNode XmlDocument::FirstChild() const {
  // skipDeclaration hides a declaration node that may stand first; a loaded one has already been
  // removed by LoadXmlString.
  return XmlNode(wrapNode(impl_->doc, skipDeclaration(impl_->doc.firstChild())));
}

XmlNode XmlDocument::DocumentElement() const {
  return XmlNode(wrapNode(impl_->doc, impl_->doc.documentElement()));
}

bool XmlDocument::LoadXmlString(std::string_view text) {
  // Checked through once before anything is built: the document object model has no limits of
  // its own and takes time that grows with the square of the nesting.
  XmlCheck check = CheckXml(text, impl_->limits);
  // A refused check empties the document through Fail and keeps CheckXml's error, message, line
  // and column.
  if (!check) return impl_->Fail(std::move(check));
  QDomDocument doc;
  QString error;
  int line = 0, column = 0;
  // setContent parses a second time to build the tree; whatever it still refuses is reported as
  // NotWellFormed with Qt's message, line and column.
  if (!doc.setContent(QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error, &line, &column)) {
    check.error = XmlError::NotWellFormed;
    check.message = error.toStdString();
    check.line = line;
    check.column = column;
    return impl_->Fail(std::move(check));
  }
  // The declaration is written afresh on saving (always UTF-8), so the loaded one is dropped.
  for (QDomNode n = doc.firstChild(); !n.isNull() && n.isProcessingInstruction() && n.nodeName() == QLatin1String("xml");
       n = doc.firstChild())
    doc.removeChild(n);
  // Only a fully built document replaces the content, and the error is reset so that LastError
  // reports None.
  impl_->doc = doc;
  impl_->error = XmlCheck();
  return true;
}

bool XmlDocument::LoadXml(const FolderItem& file) {
  // One byte more than the limit is enough to know the file is too large.
  const std::size_t limit = impl_->limits.maxBytes;
  std::optional<std::string> data;
  if (!file.IsNull()) {
    RegularFile in(file.NativePath());
    // SIZE_MAX is passed as it is, since adding one would wrap to 0. With maxBytes 1000, a
    // 5000-byte file yields 1001 bytes, which CheckXml refuses as TooLarge.
    if (in.IsOpen()) data = in.ReadAtMost(limit == SIZE_MAX ? limit : limit + 1);
  }
  // A null item, a file that does not open, or a failed read all end as CannotRead.
  if (!data) {
    XmlCheck check;
    check.error = XmlError::CannotRead;
    check.message = "cannot read " + file.NativePath();
    return impl_->Fail(std::move(check));
  }
  return LoadXmlString(*data);
}

XmlError XmlDocument::LastError() const { return impl_->error.error; }

std::string XmlDocument::ErrorMessage() const {
  const XmlCheck& e = impl_->error;
  if (e.line <= 0) return e.message;
  return e.message + " (line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ")";
}

std::int64_t XmlDocument::ErrorLine() const { return impl_->error.line; }

void XmlDocument::SetReadLimits(const XmlReadLimits& limits) { impl_->limits = limits; }

const XmlReadLimits& XmlDocument::ReadLimits() const { return impl_->limits; }

std::string XmlDocument::ToString() const {
  // toString(2) indents by two spaces. The declaration written here appears once, since
  // LoadXmlString strips any loaded one.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + impl_->doc.toString(2).toStdString();
}

bool XmlDocument::SaveXml(const FolderItem& file, int* error) const {
  // The whole text is built in memory first and then handed to WriteFileAtomically.
  return WriteFileAtomically(file, ToString(), error);
}

}  // namespace fw
