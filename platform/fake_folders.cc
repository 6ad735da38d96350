// The folder services of the fault double: each call is logged under its
// first name and may be failed like any other.
#include "platform/fake_platform.h"

namespace qh {

int FaultPlatform::Lookup(const char* name, EntryKind* kind) {
  // Logged before the fault is looked up, so a call made to fail is in the log too.
  Log(FakeOp::kLookup, name, "");
  // A fault returns before the platform beneath is called, so nothing changes there and *kind is
  // not set here.
  if (const Fault* f = Match(FakeOp::kLookup, name)) return Fired(f->code);
  return beneath().Lookup(name, kind);
}

int FaultPlatform::ListFolder(const char* name, std::vector<std::string>* names) {
  Log(FakeOp::kListFolder, name, "");
  if (const Fault* f = Match(FakeOp::kListFolder, name)) return Fired(f->code);
  return beneath().ListFolder(name, names);
}

int FaultPlatform::MakeFolder(const char* name) {
  Log(FakeOp::kMakeFolder, name, "");
  if (const Fault* f = Match(FakeOp::kMakeFolder, name)) return Fired(f->code);
  return beneath().MakeFolder(name);
}

int FaultPlatform::CreateNew(const char* name, Handle* handle) {
  // Shares kCreate, so a fault is matched by that operation and the name; "new" marks this call in
  // the log.
  Log(FakeOp::kCreate, name, "new");
  if (const Fault* f = Match(FakeOp::kCreate, name)) return Fired(f->code);
  const int status = beneath().CreateNew(name, handle);
  // Only a successful call has a handle to name; Holds logs handles by NameOf.
  if (status == 0) Name(*handle, name);
  return status;
}

int FaultPlatform::Rename(const char* from, const char* to) {
  Log(FakeOp::kRename, from, to);
  // Faults match the old name only; the new one is just logged.
  if (const Fault* f = Match(FakeOp::kRename, from)) return Fired(f->code);
  return beneath().Rename(from, to);
}

int FaultPlatform::RenameNew(const char* from, const char* to) {
  // Logged as kRename too: renaming a to b gives "b new" here, plain "b" in Rename. A kRename
  // fault on the old name fits both.
  Log(FakeOp::kRename, from, std::string(to) + " new");
  if (const Fault* f = Match(FakeOp::kRename, from)) return Fired(f->code);
  return beneath().RenameNew(from, to);
}

int FaultPlatform::Exchange(const char* a, const char* b) {
  Log(FakeOp::kExchange, a, b);
  // Only a is matched, so a fault meant for this call must name the first operand.
  if (const Fault* f = Match(FakeOp::kExchange, a)) return Fired(f->code);
  return beneath().Exchange(a, b);
}

int FaultPlatform::RemoveTree(const char* name) {
  Log(FakeOp::kRemoveTree, name, "");
  // A fault here leaves the whole tree in place, not half removed.
  if (const Fault* f = Match(FakeOp::kRemoveTree, name)) return Fired(f->code);
  return beneath().RemoveTree(name);
}

int FaultPlatform::RemoveFolder(const char* name) {
  Log(FakeOp::kRemoveFolder, name, "");
  if (const Fault* f = Match(FakeOp::kRemoveFolder, name)) return Fired(f->code);
  return beneath().RemoveFolder(name);
}

int FaultPlatform::CopyAttributes(const char* from, const char* to) {
  // The operands are swapped for the log and the match: the entry whose attributes change comes
  // first.
  Log(FakeOp::kAttributes, to, from);
  if (const Fault* f = Match(FakeOp::kAttributes, to)) return Fired(f->code);
  return beneath().CopyAttributes(from, to);
}

int FaultPlatform::Holds(const char* folder, Handle handle, bool* holds) {
  Log(FakeOp::kHolds, folder, NameOf(handle));
  // Matched by folder, not by the handle's name.
  if (const Fault* f = Match(FakeOp::kHolds, folder)) return Fired(f->code);
  return beneath().Holds(folder, handle, holds);
}

}  // namespace qh
