// Value handles of GPU objects.
//
// A handle holds a GL object name (or, for a uniform, a location); -1 means "no object". Handles never free
// anything: copying one gives a second handle to the same object, moving one leaves -1 behind in the source,
// and destroying one makes no GL call. Only the renderer's delete operations free GL objects (or the renderer
// itself, on destruction, for the objects it tracks). A copy kept after a delete still holds the dead name.
#pragma once

namespace rendo {

class Resource {
  public:
    explicit Resource(int id) : id(id) {}
    virtual ~Resource() = default;

    Resource(const Resource&) = default;
    Resource& operator=(const Resource&) = default;
    Resource(Resource&& other) noexcept : id(other.id) { other.id = -1; }
    Resource& operator=(Resource&& other) noexcept {
        if (this != &other) {
            id = other.id;
            other.id = -1;
        }
        return *this;
    }

    int get() const { return id; }
    // Name 0 is a valid GL name (the window's frame buffer, for instance); only -1 means none.
    bool isValid() const { return id != -1; }

  private:
    int id;
};

}  // namespace rendo
