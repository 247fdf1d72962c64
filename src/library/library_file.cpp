/*
 * Converts the library to compact JSON bytes and back, and hands these conversions to the
 * stored-file helpers. Loading and saving share decodeLibrary, so a file that saveLibrary counts
 * as intact is one that loadLibrary can read.
 */
#include "library/library_file.h"

#include "core/json_decode.h"
#include "core/stored_files.h"

namespace nork {

std::optional<Library> decodeLibrary(const QByteArray& bytes) {
  const auto root = parseJson(bytes);
  if (!root) return std::nullopt;
  return Library::fromJson(*root);
}

QByteArray encodeLibrary(const Library& lib) {
  return compactJson(lib.toJson());
}

Library loadLibrary(const QString& path) {
  return loadStore(path, storeCap::library, decodeLibrary);
}

Done saveLibrary(const QString& path, const Library& lib) {
  return saveStore(path, encodeLibrary(lib), {}, storeCap::library,
                   [](const QByteArray& bytes) { return decodeLibrary(bytes).has_value(); });
}

}  // namespace nork
