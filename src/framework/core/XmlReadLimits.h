#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

// What reading an XML document keeps to, so that a damaged or hostile file can neither hang the
// program nor exhaust its memory: a document beyond any limit is refused whole. The defaults
// leave room for far more than any file the program writes (a project of 10,000 photos is about
// 20 MB and 900,000 nodes, five levels deep; its longest text is a path of 1000 bytes).
//
// A document type declaration is always refused: none of the program's files has one, and its
// entities are how a small file makes itself expand into gigabytes.
struct XmlReadLimits {
  std::size_t maxBytes = std::size_t{64} << 20;  // size of the file or text read
  int maxDepth = 256;                            // elements inside one another
  std::size_t maxNodes = 1'000'000;              // elements, texts, comments, instructions
  std::size_t maxTextLength = std::size_t{1} << 20;  // characters of one text (UTF-16 units)
};

// Why a document could not be read.
enum class XmlError {
  None,
  CannotRead,     // no such file, not a regular file, or not readable
  TooLarge,       // more bytes than maxBytes
  TooDeep,        // elements nested deeper than maxDepth
  TooManyNodes,   // more nodes than maxNodes
  TextTooLong,    // a text longer than maxTextLength
  DocumentType,   // a document type declaration
  NotWellFormed,  // not XML, cut short, or no document element
};

// The outcome of a check: the error, a message in English for the debug log, and where the
// reading stopped (line and column from 1; 0 when the error has no place).
struct XmlCheck {
  XmlError error = XmlError::None;
  std::string message;
  std::int64_t line = 0;
  std::int64_t column = 0;
  explicit operator bool() const { return error == XmlError::None; }
};

// Reads `text` through once, building nothing, and reports the first limit it goes past or the
// first place where it stops being well-formed XML.
XmlCheck CheckXml(std::string_view text, const XmlReadLimits& limits);

}  // namespace fw
