// Opening a skin package and reading its header.
#pragma once

#include <memory>
#include <string_view>

#include "skins/package.h"
#include "skins/skin_header.h"
#include "skins/skin_info.h"

namespace skins::SkinUtility {

// A package opened for one caller, used as a local object. It opens its source when it is
// built; the header is read on first request and kept.
class CSkinLocker : public CNoHeapObj {
 public:
  // From a file path: an empty path opens nothing (source kind -1); otherwise the package
  // file is opened (kind 0).
  explicit CSkinLocker(std::string_view path);
  // From a skin information record, by its source kind.
  explicit CSkinLocker(const SkinInfo& info);
  ~CSkinLocker();
  CSkinLocker(const CSkinLocker&) = delete;
  CSkinLocker& operator=(const CSkinLocker&) = delete;

  // The header, read and parsed on the first call. None without a source (or out of
  // memory). A package without a readable header gives the empty header (all texts empty,
  // version 0).
  CSkinHeaderReader* GetHeader();
  // Completes the information record from the header (guid and time when the guid is
  // empty, the name when it is empty) and copies it out.
  void GetInfo(SkinInfo* info);

  IDBFile* source() const { return source_.get(); }

 private:
  void Open();

  std::unique_ptr<CSkinHeaderReader> header_;
  CSmartPtr<IDBFile> source_;
  SkinInfo info_;
};

}  // namespace skins::SkinUtility
