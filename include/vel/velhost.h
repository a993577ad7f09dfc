// What a program (or test) that carries the CAD host in its process does to make it reachable:
// register its automation class, and say where its prompts get their answers.
#pragma once

#include <memory>
#include <vector>

#include "vel/host.h"
#include "vel/host_input.h"

namespace vel::host {

// Registers "AutoCAD.Application" with the object registry: CreateObject starts the host when none
// runs (one running instance per process) and GetObject reaches the running one. Idempotent.
VEL_API void registerAutomationClass();

// Process-wide source of answers for prompts, picks and on-screen selections; until one is set,
// every request is cancelled.
VEL_API void setInputSource(std::shared_ptr<InputSource> source);
VEL_API std::shared_ptr<InputSource> inputSource();

// What the host repaired while reading the document's drawing (a stale handle seed, ...), then
// the entities it left out of plots because they could not be drawn (naming each by its handle,
// with the reason), one sentence each, in the order they arose; empty for a drawing it made
// itself and never plotted, or for a document that is not the host's. Still answered after the
// document is closed.
VEL_API std::vector<Text> drawingWarnings(const std::shared_ptr<acad::AcadDocument>& document);

// The files the document's plots to a device wrote, in the order written (a device that writes
// into a folder of its own, a PDF saved through the PDF printer's save dialog); plots to a file
// and print jobs are not among them. Still answered after the document is closed.
VEL_API std::vector<Text> deviceOutputs(const std::shared_ptr<acad::AcadDocument>& document);

}  // namespace vel::host
