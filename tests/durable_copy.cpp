// The least a program must do to hand a file over durably, the yardstick of
// scripts/bench.sh: copies SOURCE to TARGET's temporary name (TARGET.tmp),
// flushes it (data and size), renames it to TARGET, flushes TARGET's folder,
// deletes SOURCE and flushes SOURCE's folder (again, when both are one).
// Linked statically by the release build and using nothing but system
// calls, so that it starts as fast as a process can. With --start it only
// starts and ends: the floor of a process start.
//
// Usage: durable_copy SOURCE TARGET | durable_copy --start
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace {

/// The folder of `path` in `folder` (at most `size` bytes): "." when it
/// names none, "/" for the root.
bool folderOf(const char* path, char* folder, size_t size) {
  const char* slash = strrchr(path, '/');
  if (!slash) return snprintf(folder, size, ".") < static_cast<int>(size);
  const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
  if (length >= size) return false;
  memcpy(folder, path, length);
  folder[length] = '\0';
  return true;
}

bool flushFolder(const char* path) {
  char folder[4096];
  if (!folderOf(path, folder, sizeof(folder))) return false;
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = fsync(fd) == 0;
  return close(fd) == 0 && flushed;
}

/// Copies the open file `from` into the new file `to`, flushed.
bool copyFlushed(int from, const char* to) {
  const int fd = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  static char buffer[65536];
  bool copied = true;
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof(buffer));
    if (got <= 0) {
      copied = got == 0 && fdatasync(fd) == 0;
      break;
    }
    for (ssize_t done = 0; copied && done < got;) {
      const ssize_t put = write(fd, buffer + done, static_cast<size_t>(got - done));
      copied = put > 0;
      done += put;
    }
    if (!copied) break;
  }
  return close(fd) == 0 && copied;
}

int fail(const char* what, const char* path) {
  char line[4200];
  const int length = snprintf(line, sizeof(line), "durable_copy: %s %s\n", what, path);
  if (length > 0) (void)!write(2, line, static_cast<size_t>(length));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--start") == 0) return 0;
  if (argc != 3) {
    static const char usage[] = "usage: durable_copy SOURCE TARGET | durable_copy --start\n";
    (void)!write(2, usage, sizeof(usage) - 1);
    return 2;
  }
  const char* source = argv[1];
  const char* target = argv[2];
  char temporary[4096];
  if (snprintf(temporary, sizeof(temporary), "%s.tmp", target) >=
      static_cast<int>(sizeof(temporary)))
    return fail("path too long:", target);
  const int from = open(source, O_RDONLY | O_CLOEXEC);
  if (from < 0) return fail("cannot open", source);
  const bool copied = copyFlushed(from, temporary);
  close(from);
  if (!copied) return fail("cannot copy to", temporary);
  if (rename(temporary, target) != 0) return fail("cannot rename to", target);
  if (!flushFolder(target)) return fail("cannot flush the folder of", target);
  if (unlink(source) != 0) return fail("cannot delete", source);
  if (!flushFolder(source)) return fail("cannot flush the folder of", source);
  return 0;
}
