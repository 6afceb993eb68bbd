// The installer is built without exceptions, so the C++ library's error
// paths can only end the program. These definitions say so directly:
// allocation goes straight to malloc and free and aborts when it fails, as
// every library error helper does (cmake/stub_library_errors.h). That keeps
// the library's exception classes, the stack unwinder and the default
// terminate handler (with its name demangler and printf) out of the stub,
// which would otherwise more than double its size.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  std::abort();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
