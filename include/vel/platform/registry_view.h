// A read-only view of the local machine's registry, from a registry file in Wine's text format:
// `$VELORA_REGISTRY`, else the Wine prefix's `system.reg` ($WINEPREFIX, else ~/.wine). Key paths
// are relative to the local machine root, "\" between keys, letter case ignored as the registry
// ignores it. A program may add keys and string values of its own to the view (never to the
// file), for what it knows to be installed without a registry.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "vel/automation.h"

namespace vel {

class VEL_API RegistryView {
 public:
  RegistryView();
  ~RegistryView();
  RegistryView(RegistryView&&) noexcept;
  RegistryView& operator=(RegistryView&&) noexcept;

  // A missing or unreadable file gives an empty view; lines that cannot be read are skipped.
  static RegistryView fromFile(const std::filesystem::path& file);
  static RegistryView fromText(std::string_view text);
  static std::filesystem::path defaultFile();

  bool hasKey(const Text& key) const;
  // The names of the keys directly below `key`, in the order the file first names them.
  std::vector<Text> subkeys(const Text& key) const;
  // A string value (REG_SZ, REG_EXPAND_SZ); empty when the key or value is missing or not text.
  // The name "" reads the key's default value.
  std::optional<Text> stringValue(const Text& key, const Text& name) const;

  void setStringValue(const Text& key, const Text& name, const Text& value);

  struct State;  // the keys read, in the order named

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vel
