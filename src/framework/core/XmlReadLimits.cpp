/*
 * Checks XML text against XmlReadLimits in one streaming pass, before any tree is built. The byte
 * size is checked first. QXmlStreamReader then tracks nesting depth, the count of nodes as the DOM
 * would build them, and the length of each text run, and it refuses any document type declaration.
 * The first limit passed ends the check with an XmlCheck carrying the error, a message and the
 * reader's position, while a default XmlCheck means no limit was passed.
 */
#include "framework/core/XmlReadLimits.h"

#include <QByteArray>
#include <QXmlStreamReader>

namespace fw {

namespace {

// Line and column come only with a reader; the size refusal, made before any reading, has none.
XmlCheck Refuse(XmlError error, std::string message, const QXmlStreamReader* reader = nullptr) {
  XmlCheck check;
  check.error = error;
  check.message = std::move(message);
  if (reader) {
    check.line = reader->lineNumber();
    check.column = reader->columnNumber();
  }
  return check;
}

}  // namespace

XmlCheck CheckXml(std::string_view text, const XmlReadLimits& limits) {
  if (text.size() > limits.maxBytes)
    return Refuse(XmlError::TooLarge, "document of " + std::to_string(text.size()) + " bytes, more than the " +
                                          std::to_string(limits.maxBytes) + " allowed");

  // The document is not copied: the reader walks the caller's bytes.
  const QByteArray bytes = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
  QXmlStreamReader reader(bytes);
  // As the document object model reads it: prefixes are part of the names.
  reader.setNamespaceProcessing(false);

  int depth = 0;
  std::size_t nodes = 0;
  std::size_t textLength = 0;  // of the text being read, which may come in several pieces
  bool inText = false;
  const auto tooMany = [&] {
    return Refuse(XmlError::TooManyNodes, "more than " + std::to_string(limits.maxNodes) + " nodes", &reader);
  };

  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    // The reader may split one text into several Characters tokens. continuesText marks a piece
    // following another, so its length adds to the same run and it is not counted as a new node.
    // With maxTextLength 10, pieces of 6 and 6 are refused at 12.
    const bool continuesText = token == QXmlStreamReader::Characters && inText;
    inText = token == QXmlStreamReader::Characters;
    // A document type declaration is refused outright, whatever it holds.
    if (token == QXmlStreamReader::DTD)
      return Refuse(XmlError::DocumentType, "document type declaration refused", &reader);
    if (token == QXmlStreamReader::EndElement) --depth;
    // depth counts open elements: with maxDepth 2, <a><b><c> is refused at c, depth 3.
    if (token == QXmlStreamReader::StartElement && ++depth > limits.maxDepth)
      return Refuse(XmlError::TooDeep, "elements nested more than " + std::to_string(limits.maxDepth) + " deep",
                    &reader);
    if (token == QXmlStreamReader::Characters) {
      if (!continuesText) textLength = 0;
      textLength += static_cast<std::size_t>(reader.text().size());
      if (textLength > limits.maxTextLength)
        return Refuse(XmlError::TextTooLong,
                      "a text longer than " + std::to_string(limits.maxTextLength) + " characters", &reader);
    }
    // Blank text between elements is dropped when the document is built: it is no node.
    const bool blank = token == QXmlStreamReader::Characters && reader.isWhitespace() && !reader.isCDATA();
    const bool isNode = token == QXmlStreamReader::StartElement || token == QXmlStreamReader::Comment ||
                        token == QXmlStreamReader::ProcessingInstruction ||
                        (token == QXmlStreamReader::Characters && !continuesText && !blank);
    // With maxNodes 2, <a><b/>x</a> counts a, b and the text x, and is refused at the third.
    if (isNode && ++nodes > limits.maxNodes) return tooMany();
  }
  // atEnd is also true once the reader has hit an error, so a malformed document leaves the loop
  // and is reported here with the reader's message and place.
  if (reader.hasError())
    return Refuse(XmlError::NotWellFormed, reader.errorString().toStdString(), &reader);
  return {};
}

}  // namespace fw
