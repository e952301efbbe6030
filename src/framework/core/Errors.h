#pragma once

#include <stdexcept>
#include <string>

// The error kinds that program code raises and catches by name. Each derives from the closest
// standard exception, so code written against the standard library catches them too.
namespace fw {

// An index outside the valid range (a slot number, a row, an array index).
class OutOfBoundsException : public std::out_of_range {
 public:
  explicit OutOfBoundsException(const std::string& what = "index out of bounds") : std::out_of_range(what) {}
};

// An object that is needed is missing (a file item, a picture, a control).
class NilObjectException : public std::runtime_error {
 public:
  explicit NilObjectException(const std::string& what = "missing object") : std::runtime_error(what) {}
};

// A value read as a type that it does not hold.
class TypeMismatchException : public std::runtime_error {
 public:
  explicit TypeMismatchException(const std::string& what = "type mismatch") : std::runtime_error(what) {}
};

// A dictionary read for a key that it does not hold.
class KeyNotFoundException : public std::out_of_range {
 public:
  explicit KeyNotFoundException(const std::string& what = "key not found") : std::out_of_range(what) {}
};

}  // namespace fw
