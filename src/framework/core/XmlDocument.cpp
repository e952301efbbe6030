#include "framework/core/XmlDocument.h"

#include "framework/core/AtomicWrite.h"

#include <QDomDocument>
#include <QFile>

namespace fw {

struct XmlNode::Impl {
  QDomDocument doc;  // keeps the document alive as long as the node
  QDomNode node;
};

struct XmlDocument::Impl {
  QDomDocument doc;
  QString error;
};

namespace {

QString toQ(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool xmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Text as XML can carry it: characters it cannot hold are dropped.
QString cleanText(std::string_view s) {
  const QString q = toQ(s);
  bool clean = true;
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
  if (impl_->node.isCDATASection()) return "#text";
  return impl_->node.nodeName().toStdString();
}

std::string XmlNode::Value() const { return IsNull() ? std::string() : impl_->node.nodeValue().toStdString(); }

void XmlNode::SetValue(std::string_view value) {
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
  impl_->node.appendChild(child.impl_->node);
  return child;
}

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
  if (IsNull() || index < 0 || index >= ChildCount()) return {};
  return XmlNode(wrapNode(impl_->doc, impl_->node.childNodes().at(index)));
}

bool operator==(const XmlNode& a, const XmlNode& b) {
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
  return XmlNode(wrapNode(impl_->doc, skipDeclaration(impl_->doc.firstChild())));
}

XmlNode XmlDocument::DocumentElement() const {
  return XmlNode(wrapNode(impl_->doc, impl_->doc.documentElement()));
}

bool XmlDocument::LoadXmlString(std::string_view text) {
  QDomDocument doc;
  QString error;
  int line = 0, column = 0;
  if (!doc.setContent(QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error, &line, &column)) {
    impl_->doc = QDomDocument();
    impl_->error = QStringLiteral("%1 (line %2, column %3)").arg(error).arg(line).arg(column);
    return false;
  }
  // The declaration is written afresh on saving (always UTF-8), so the loaded one is dropped.
  for (QDomNode n = doc.firstChild(); !n.isNull() && n.isProcessingInstruction() && n.nodeName() == QLatin1String("xml");
       n = doc.firstChild())
    doc.removeChild(n);
  impl_->doc = doc;
  impl_->error.clear();
  return true;
}

bool XmlDocument::LoadXml(const FolderItem& file) {
  QFile in(QString::fromStdString(file.NativePath()));
  if (file.IsNull() || !in.open(QIODevice::ReadOnly)) {
    impl_->doc = QDomDocument();
    impl_->error = QStringLiteral("cannot open %1").arg(QString::fromStdString(file.NativePath()));
    return false;
  }
  const QByteArray data = in.readAll();
  return LoadXmlString(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
}

std::string XmlDocument::ErrorMessage() const { return impl_->error.toStdString(); }

std::string XmlDocument::ToString() const {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + impl_->doc.toString(2).toStdString();
}

bool XmlDocument::SaveXml(const FolderItem& file) const { return WriteFileAtomically(file, ToString()); }

}  // namespace fw
