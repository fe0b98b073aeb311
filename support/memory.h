#pragma once
// Large work storage of a step, taken when the step begins and given back when it ends. A
// refusal (an address-space limit of a batch system, a full machine) is a shortage of
// memory that names what needed how much; the program frame reports it in one line.
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace support {

class OutOfMemory : public std::bad_alloc {
public:
    OutOfMemory(std::string what, std::size_t bytes);
    // "<what> needs <n> MB"
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// n elements of T, left uninitialised (the step writes them before it reads them).
template <class T>
std::unique_ptr<T[]> work_array(std::size_t n, const char* what) {
    T* p = new (std::nothrow) T[n];
    if (p == nullptr) throw OutOfMemory(what, n * sizeof(T));
    return std::unique_ptr<T[]>(p);
}

// v holds n copies of value; a refusal names what.
template <class T>
void assign_table(std::vector<T>& v, std::size_t n, const T& value, const char* what) {
    try {
        v.assign(n, value);
    } catch (const std::bad_alloc&) {
        throw OutOfMemory(what, n * sizeof(T));
    }
}

}  // namespace support
