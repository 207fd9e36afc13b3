// Named objects that several processes of the input method share: memory sections, a
// manual-reset event and a mutex that a process waits for.
//
// All of them are POSIX shared-memory objects of the current user. The object named N is
// the shm object "/" + N + "." + uid (SharedObjectName), created with mode 0600; an object
// of that name that belongs to another user is refused. On Linux shm objects outlive their
// processes, so each kind removes its name when nobody needs it any more:
//   - a section is held with a shared flock by every process that maps it; the holder that
//     closes it last (and can take the lock exclusively) removes the name;
//   - a mutex's name exists while someone holds or waits for it: the holder removes it
//     before it unlocks, and a waiter that wakes on a removed object tries again;
//   - an event is a 4-byte word (0 reset, 1 set) waited on with a futex; like a section it
//     is held with a shared flock by every process that has it open, and the last one to
//     close it removes its name.
// A holder that finds, once it has its flock, that the name was removed meanwhile treats
// the object as gone (and makes a new one where it creates).
// A process that dies drops its flocks, so a dead holder never blocks the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// "/" + name + "." + uid, with "/", "%" and control bytes of the name written as "%XX".
// Empty when the name is empty or the result is longer than the system allows (255 bytes).
std::string SharedObjectName(std::string_view name);

class SharedMemory {
 public:
  enum class Outcome { kCreated, kOpened, kFailed };

  SharedMemory() = default;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  ~SharedMemory() { Close(); }

  // Creates the section with `size` zero bytes mapped for reading and writing, or, when a
  // section of that name exists, opens it with a read-only view of its present size.
  Outcome Create(std::string_view name, std::size_t size);
  // Opens an existing section with a read-only view of its whole size.
  bool Open(std::string_view name);
  // Unmaps the view. Removes the name when no other process holds the section; returns
  // whether it did.
  bool Close();

  bool is_open() const { return view_ != nullptr; }
  std::uint8_t* data() const { return view_; }
  std::size_t size() const { return size_; }
  bool writable() const { return writable_; }

 private:
  bool Map(int fd, bool writable);

  std::string posix_name_;
  int fd_ = -1;
  std::uint8_t* view_ = nullptr;
  std::size_t size_ = 0;
  bool writable_ = false;
};

// A manual-reset event: once set it stays set, and every waiter passes, until reset.
class NamedEvent {
 public:
  NamedEvent() = default;
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;
  ~NamedEvent() { Close(); }

  // Opens the event, creating it (reset) when it does not exist.
  bool Open(std::string_view name);
  void Set();
  void Reset();
  bool IsSet() const;
  // Waits without a time limit until the event is set.
  void Wait() const;
  // Closes the event; the last process to close it removes its name.
  void Close();

 private:
  std::string posix_name_;
  int fd_ = -1;
  std::uint32_t* word_ = nullptr;
};

// A mutex between processes that one waits for; released when its holder unlocks it, closes
// it or dies.
class WaitableMutex {
 public:
  WaitableMutex() = default;
  WaitableMutex(const WaitableMutex&) = delete;
  WaitableMutex& operator=(const WaitableMutex&) = delete;
  ~WaitableMutex() { Unlock(); }

  // Waits without a time limit until this process holds the mutex. False when the mutex
  // cannot be made (bad name, refused object).
  bool Lock(std::string_view name);
  void Unlock();
  bool held() const { return fd_ >= 0; }

 private:
  std::string posix_name_;
  int fd_ = -1;
};

}  // namespace platform
