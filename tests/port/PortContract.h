// The port's rules as one set of contract checks, run against every
// adapter: the headless one and the GTK one natively, the Win32 one under
// Wine (tests/port/win32_port_contract.cpp). An adapter that behaves
// otherwise than the port says is found by a check of its own, not by
// comparing two programs' outputs.
//
// Portable: no test framework, so that the Win32 runner needs none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace selv::portcontract {

// What a check needs of the adapter under test besides the port itself.
class PortFixture {
 public:
  virtual ~PortFixture() = default;
  virtual Platform& Port() = 0;
  // A folder of its own, as the core names folders (with its backslash),
  // empty when the check starts.
  virtual std::string Folder() = 0;
  // A file with these bytes, or a folder, at a name below Folder() (parts
  // separated by backslashes); false when it could not be made.
  virtual bool MakeFile(std::string_view name, std::string_view bytes) = 0;
  virtual bool MakeFolder(std::string_view name) = 0;
  // The bytes of the file at that name ("" when there is none).
  virtual std::string FileBytes(std::string_view name) = 0;
  // A window of the host's with this caption (UTF-8), for the port's
  // window reads.
  virtual NativeHandle HostWindowWithCaption(std::string_view caption) = 0;
  // Runs the adapter's event loop until `done` holds or `ms` of the port's
  // clock (TickCount) have passed. The headless adapter's clock is the
  // host's: running the loop advances it.
  virtual void RunLoop(uint32_t ms, const std::function<bool()>& done) = 0;
};

// One check: what it found wrong, one line each (empty: kept).
struct Contract {
  const char* name;
  void (*check)(PortFixture& fixture, std::vector<std::string>& faults);
};

// Every check of the port's rules.
const std::vector<Contract>& Contracts();

}  // namespace selv::portcontract
