// The exception classes of the program: a stopped computation, a formula that does not compile,
// the numeric faults that the floating-point guard raises, and conversion and list errors.
#pragma once

#include <stdexcept>
#include <string>

namespace tv {

// Root of every exception that the program raises on purpose; what() is the text shown to the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// The user pressed Esc during a drawing ("Drawing canceled") or a save ("Saving canceled").
class EStopDrawing : public Exception {
public:
    using Exception::Exception;
};

// A formula text of a user-defined system did not compile.
class ECouldnotCompile : public Exception {
public:
    using Exception::Exception;
};

// Floating-point faults, raised where the computation expects them (see FpGuard.h).
class EMathError : public Exception {
public:
    using Exception::Exception;
};
class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};
class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
};
class EUnderflow : public EMathError {
public:
    EUnderflow() : EMathError("Floating point underflow") {}
};
class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};

// A text that is not a number ("'abc' is not a valid floating point value"), a failed colour conversion.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list or a store ("List index out of bounds (7)").
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A step of an integration method whose error estimate is out of bounds ("Precision error").
class EPrecisionError : public Exception {
public:
    explicit EPrecisionError(const std::string& message = "Precision error") : Exception(message) {}
};

// An integer argument outside its allowed range ("Range check error").
class ERangeError : public Exception {
public:
    explicit ERangeError(const std::string& message = "Range check error") : Exception(message) {}
};

// An integer result beyond its type's range ("Integer overflow").
class EIntOverflow : public Exception {
public:
    EIntOverflow() : Exception("Integer overflow") {}
};

// An allocation larger than the memory the system reports as available ("Out of memory").
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

} // namespace tv
