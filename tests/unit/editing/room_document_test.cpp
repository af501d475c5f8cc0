#include "editing/room_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string_view>
#include <type_traits>
#include <utility>

#include "demo/demo_rom.h"
#include "editing/add_object.h"
#include "editing/map_commands.h"
#include "editing/map_paint.h"
#include "editing/step_names.h"
#include "objects/object_kinds.h"
#include "editing/object_drag.h"
#include "editing/object_fields.h"
#include "editing/palette_rules.h"
#include "editing/select16x16.h"
#include "editing/tile_selection.h"
#include "objects/object_records.h"
#include "room/tile_formats.h"
#include "unit/editing/document_fixture.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// The sample ROM, written once for the whole test program and removed when it exits (ctest runs
// every test in a process of its own, so a file left behind would pile up in the temporary folder).
struct SampleRomFile {
  std::string path;
  SampleRomFile() {
    fs::path p = fs::temp_directory_path() / ("varnel-document-" + std::to_string(std::random_device{}()) + ".smc");
    std::vector<uint8_t> rom = demo::BuildDemoRom();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
    path = p.string();
  }
  ~SampleRomFile() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

const std::string& SampleRom() {
  static const SampleRomFile file;
  return file.path;
}

struct TempFolder {
  fs::path path = fs::temp_directory_path() / ("varnel-document-" + std::to_string(std::random_device{}()));
  TempFolder() { fs::create_directories(path); }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

using documenttest::Difference;
using documenttest::Snapshot;
using State = documenttest::DocumentState;

#define EXPECT_STATE(a, b) EXPECT_TRUE((a) == (b)) << "differs in " << Difference((a), (b))

uint64_t Hash(const RoomData& r) {
  uint64_t h = 0;
  for (const DataBlock* b : {&r.gfx, &r.map16, &r.map32, &r.map, &r.background, &r.mapDir, &r.palette, &r.header}) {
    h = h * 1000003u ^ std::hash<std::string_view>{}(
                           std::string_view(reinterpret_cast<const char*>(b->bytes.data()), b->bytes.size()));
    h = h * 1000003u ^ static_cast<uint64_t>(b->length);
  }
  h = h * 1000003u ^ std::hash<std::string_view>{}(std::string_view(
                         reinterpret_cast<const char*>(r.PaletteColours.data()), sizeof r.PaletteColours));
  return h;
}

// The Map_32 invariants the compaction establishes and painting keeps.
void ExpectMap32Invariants(const RoomData& r) {
  const int32_t length = r.map32.length;
  ASSERT_EQ(length % 8, 0);
  ASSERT_LE(length, kMap32Capacity);
  const int count = length / 8;
  auto zero = [&](int b) {
    for (int i = 0; i < 8; ++i)
      if (r.map32.bytes[static_cast<size_t>(b * 8 + i)] != 0) return false;
    return true;
  };
  ASSERT_TRUE(zero(0));
  for (int b = 1; b < count; ++b) ASSERT_FALSE(zero(b)) << "block " << b;
  for (size_t i = static_cast<size_t>(length); i < r.map32.bytes.size(); ++i) ASSERT_EQ(r.map32.bytes[i], 0);
  for (int c = 0; c < kMapCells; ++c) ASSERT_LT(r.map.ReadWord(static_cast<uint32_t>(c * 2)), count);
}

class RoomDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Open(0), 1); }
  int Open(uint32_t room) { return doc.OpenFromRom(view, SampleRom(), room, reporter, status); }

  // One edit of the document, as the editor makes it.
  bool Edit(const std::string& name, const std::function<void(RoomData&)>& change) {
    doc.BeginEdit(name);
    change(doc.edited());
    return doc.CommitEdit();
  }
  // Pastes `tile` into quarter q of room block (bx, by), as a right click does.
  void Paste(RoomData& r, int bx, int by, int q, int tile) {
    Select16x16Tile(r, tile);
    view.ScrollX = view.ScrollY = 0;
    PasteMapTile(r, view, {bx * 32 + (q % 2) * 16 + 3, by * 32 + (q / 2) * 16 + 3}, reporter);
  }

  RoomDocument doc;
  ViewState view;
  RecordingReporter reporter;
  NullStatus status;
};

TEST_F(RoomDocumentTest, OpeningCompactsMap32AndStartsAnUnmodifiedHistory) {
  ExpectMap32Invariants(doc.room());
  EXPECT_FALSE(doc.modified());
  EXPECT_FALSE(doc.CanUndo() || doc.CanRedo());
  EXPECT_EQ(doc.path(), SampleRom());
  EXPECT_EQ(doc.loadedLengths()[0], kGfxCapacity);  // the loader's result, kept for `varnel info`
  EXPECT_TRUE(reporter.boxes.empty());
}

// Each kind of edit the editor makes, applied, undone and redone: the document and what is
// derived from it equal the states before and after, byte for byte.
TEST_F(RoomDocumentTest, EveryKindOfEditUndoesAndRedoesByteForByte) {
  const RoomData& r = doc.room();
  struct Case {
    const char* name;
    PartSet parts;  // what the step must report changed
    std::function<void(RoomData&)> edit;
  };
  Tile8x8Selection pixels;
  for (int i = 0; i < 64; ++i) pixels.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 5) & 15);
  BackTileSelection back{true, 0x40, 0xC123};
  const Case cases[] = {
      {"Paste 16x16 tile", {DocumentPart::Map, DocumentPart::Map32},
       [&](RoomData& d) { Paste(d, 2, 3, 1, 0x1F); }},
      {"Paste 16x16 tile", {DocumentPart::Map, DocumentPart::Map32},  // a combination that exists nowhere
       [&](RoomData& d) { Paste(d, 5, 5, 3, 0x3FE); }},
      {"Move Exit", {DocumentPart::Header},
       [&](RoomData& d) {
         view.settings.ShowExitAreas = true;
         DragState drag;
         ExitRecord e = ExitRecord::Read(d, ObjectRecord(d, ObjectKind::Exit, 0));
         view.ScrollX = view.ScrollY = 0;
         ASSERT_TRUE(BeginDrag(d, view, drag, {e.x + 2, e.y + 2}));
         DragStep(d, view, drag, {e.x + 40, e.y + 70});
         DragStep(d, view, drag, {e.x + 90, e.y + 20});
       }},
      {"Edit Treasure Chest", {DocumentPart::Header},
       [&](RoomData& d) {
         ChestFields f;
         ASSERT_TRUE(LoadChestFields(d, 0, f));
         f.x = "640";
         f.visible = !f.visible;
         ASSERT_TRUE(ApplyChestFields(d, 0, f));
       }},
      {"Delete Event Area", {DocumentPart::Header}, [&](RoomData& d) { ASSERT_TRUE(DeleteObject(d, ObjectKind::Event, 0)); }},
      {"Add Character Start", {DocumentPart::Header},
       [&](RoomData& d) { ASSERT_GE(AddNewObject(d, view, ObjectKind::Entrance), 0); }},
      {"Paste 8x8 tile", {DocumentPart::Gfx}, [&](RoomData& d) { Store8x8Selection(d, pixels, 0x77); }},
      {"Write 16x16 tile", {DocumentPart::Map16, DocumentPart::MapDir},
       [&](RoomData& d) {
         Select16x16Tile(d, 0x12);
         d.selection.words16x16[2] = 0xDC05;
         d.selection.attributes16x16[1] = 0xA1;
         Store16x16Selection(d, d.selection, 0x12);
       }},
      {"Write background tile", {DocumentPart::Background},
       [&](RoomData& d) { StoreBackSelection(d, back, back.offset); }},
      {"Edit Map Palette", {DocumentPart::Palette, DocumentPart::DefaultRow},
       [&](RoomData& d) {
         PaletteWorkingCopy working = d.PaletteColours;
         working[3] = 0x10F8F8;    // row 0: only the colours change
         working[40] = 0xF80008;   // row 2: Palette changes too
         StorePaletteWorkingCopy(d, working);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const State before = Snapshot(r);
    std::vector<PartSet> heard;
    const int id = doc.AddListener([&](const DocumentChange& ch) { heard.push_back(ch.parts); });
    ASSERT_TRUE(Edit(c.name, c.edit));
    const State after = Snapshot(r);
    EXPECT_FALSE(before == after);
    EXPECT_EQ(doc.UndoName(), c.name);
    ASSERT_TRUE(doc.Undo());
    EXPECT_STATE(Snapshot(r), before);
    EXPECT_EQ(doc.RedoName(), c.name);
    ASSERT_TRUE(doc.Redo());
    EXPECT_STATE(Snapshot(r), after);
    EXPECT_TRUE(doc.MatchesHistory());
    ExpectMap32Invariants(r);
    ASSERT_EQ(heard.size(), 3u);
    for (PartSet p : heard) EXPECT_TRUE(p == c.parts);
    doc.RemoveListener(id);
  }
  // Undoing everything gives back the room as it was opened.
  while (doc.Undo()) {
  }
  RoomDocument fresh;
  ViewState freshView;
  ASSERT_EQ(fresh.OpenFromRom(freshView, SampleRom(), 0, reporter, status), 1);
  EXPECT_STATE(Snapshot(r), Snapshot(fresh.room()));
  EXPECT_FALSE(doc.modified());
}

TEST_F(RoomDocumentTest, AnEditThatChangesNothingIsNoStep) {
  // OK on a dialog without changes, Add New cancelled, a paste of the tile already shown.
  ExitFields f;
  ASSERT_TRUE(LoadExitFields(doc.room(), 0, f));
  EXPECT_FALSE(Edit("Edit Exit", [&](RoomData& d) { ApplyExitFields(d, 0, f); }));
  const State before = Snapshot(doc.room());
  doc.BeginEdit("Add Treasure Chest");
  ASSERT_GE(AddNewObject(doc.edited(), view, ObjectKind::Chest), 0);
  doc.CancelEdit();
  EXPECT_STATE(Snapshot(doc.room()), before);
  const uint16_t shown = doc.room().map32.ReadWord(Map32EntryOffset(doc.room().map.ReadWord(MapEntryOffset(4, 4)), 0));
  EXPECT_FALSE(Edit("Paste 16x16 tile", [&](RoomData& d) { Paste(d, 4, 4, 0, shown); }));
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.modified());
}

TEST_F(RoomDocumentTest, NestedEditsAreOneStepAndCancelPutsEverythingBack) {
  doc.BeginEdit("Add Exit");
  ASSERT_GE(AddNewObject(doc.edited(), view, ObjectKind::Exit), 0);
  EXPECT_FALSE(Edit("Edit Exit", [&](RoomData& d) { d.header.WriteByte(0x40, 0x99); }));  // inner: no step yet
  EXPECT_TRUE(doc.CommitEdit());
  EXPECT_EQ(doc.UndoName(), "Add Exit");
  EXPECT_EQ(doc.history().undoCount(), 1u);
  // A cancel inside a nested edit ends the whole edit.
  const State before = Snapshot(doc.room());
  doc.BeginEdit("outer");
  doc.BeginEdit("inner");
  Paste(doc.edited(), 1, 1, 0, 0x2A);
  doc.CancelEdit();
  EXPECT_FALSE(doc.CommitEdit());
  EXPECT_FALSE(doc.editing());
  EXPECT_STATE(Snapshot(doc.room()), before);
  EXPECT_EQ(doc.history().undoCount(), 1u);
}

// The room is handed out to change only inside an open edit: room() is const even on a document
// that is not, and edited() stops a debug build outside an edit. What lies beside the document
// (the selections, the palette row, the map-name flag) has calls of its own that record nothing,
// tell no one and leave the room unmodified, and an undo leaves them as they are.
static_assert(std::is_const_v<std::remove_reference_t<decltype(std::declval<RoomDocument&>().room())>>);
static_assert(!std::is_const_v<std::remove_reference_t<decltype(std::declval<RoomDocument&>().edited())>>);

TEST_F(RoomDocumentTest, TheRoomChangesOnlyInsideAnEditAndTheSelectionsBesideIt) {
#ifndef NDEBUG
  EXPECT_DEATH(doc.edited(), "only inside an open edit");
#endif
  doc.BeginEdit("outer");
  doc.BeginEdit("inner");
  EXPECT_EQ(&doc.edited(), &doc.room());
  doc.CommitEdit();
  EXPECT_EQ(&doc.edited(), &doc.room());  // the outer edit is still open
  doc.CommitEdit();

  ASSERT_TRUE(Edit("Write background tile", [](RoomData& d) { d.background.WriteWord(0, 0x1234); }));
  int heard = 0;
  doc.AddListener([&](const DocumentChange&) { ++heard; });
  Select16x16Tile(doc.room(), doc.selection(), 0x12);
  doc.selection().selected8x8 = 0x2A;
  doc.SetPaletteRow(3);
  doc.SetMapFileNameNeeded(false);
  const TileSelections picked = doc.room().selection;
  EXPECT_EQ(picked.selected16x16, 0x12);
  EXPECT_EQ(doc.room().RowColours[5], doc.room().PaletteColours[3 * 16 + 5]);
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(doc.history().undoCount(), 1u);
  EXPECT_TRUE(doc.MatchesHistory());
  ASSERT_TRUE(doc.Undo());
  EXPECT_FALSE(doc.modified());
  EXPECT_EQ(doc.room().selection.selected8x8, 0x2A);
  EXPECT_EQ(doc.room().selection.words16x16, picked.words16x16);
  EXPECT_EQ(doc.room().CurrentPaletteRow, 3);
  EXPECT_FALSE(doc.room().MapFileNameNeeded);
}

TEST_F(RoomDocumentTest, ModifiedFollowsTheContentsNotTheNumberOfSteps) {
  const RoomData& r = doc.room();
  const uint32_t cell = r.map.ReadWord(MapEntryOffset(7, 7));
  const uint16_t original = r.map32.ReadWord(Map32EntryOffset(cell, 0));
  ASSERT_TRUE(Edit("Paste 16x16 tile", [&](RoomData& d) { Paste(d, 7, 7, 0, (original + 1) & 0x3FF); }));
  EXPECT_TRUE(doc.modified());
  ASSERT_TRUE(doc.Undo());
  EXPECT_FALSE(doc.modified());
  ASSERT_TRUE(doc.Redo());
  EXPECT_TRUE(doc.modified());
  // Painting the old tile back, as a second step, is the opened room again.
  ASSERT_TRUE(Edit("Paste 16x16 tile", [&](RoomData& d) { Paste(d, 7, 7, 0, original); }));
  EXPECT_FALSE(doc.modified());
  // Saving makes the current state the saved one; undoing leaves it.
  ASSERT_TRUE(Edit("Write background tile", [&](RoomData& d) { d.background.WriteWord(0x10, 0xBEEF); }));
  TempFolder folder;
  MapDefinition def;
  int saved = 0;
  doc.AddListener([&](const DocumentChange& c) { saved += c.kind == DocumentChange::Kind::Saved; });
  ASSERT_EQ(doc.SaveToMap(def, (folder.path / "room.vnm").string(), reporter), 1);
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(doc.modified());
  EXPECT_EQ(doc.path(), (folder.path / "room.vnm").string());
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.modified());
  ASSERT_TRUE(doc.Redo());
  EXPECT_FALSE(doc.modified());
  // A save that fails keeps the room modified.
  ASSERT_TRUE(Edit("Write background tile", [&](RoomData& d) { d.background.WriteWord(0x10, 0x1234); }));
  SaveOptions options;
  EXPECT_EQ(doc.SaveToRom(options, (folder.path / "missing" / "x.smc").string(), reporter, status), SaveResult::NotOpened);
  EXPECT_TRUE(doc.modified());
  // Saved to the ROM: the same.
  fs::copy_file(SampleRom(), folder.path / "copy.smc");
  EXPECT_EQ(doc.SaveToRom(options, (folder.path / "copy.smc").string(), reporter, status), SaveResult::Saved);
  EXPECT_FALSE(doc.modified());
}

// A save that leaves structures out saves only those it wrote: the rest stay unsaved, and the
// next save's options start with their boxes checked.
TEST_F(RoomDocumentTest, ASaveThatLeavesAStructureOutKeepsItUnsaved) {
  ASSERT_TRUE(Edit("Paste 16x16 tile", [&](RoomData& d) {
    Paste(d, 3, 3, 0, (d.map32.ReadWord(Map32EntryOffset(d.map.ReadWord(MapEntryOffset(3, 3)), 0)) + 1) & 0x3FF);
    d.background.WriteWord(0x10, 0xBEEF);
  }));
  EXPECT_TRUE(doc.unsavedParts().Has(DocumentPart::Map32) || doc.unsavedParts().Has(DocumentPart::Map));
  EXPECT_TRUE(doc.unsavedParts().Has(DocumentPart::Background));
  TempFolder folder;
  fs::copy_file(SampleRom(), folder.path / "copy.smc");
  SaveOptions options;
  options.insertRoom = false;
  options.keepBackup = false;
  int saved = 0;
  doc.AddListener([&](const DocumentChange& c) { saved += c.kind == DocumentChange::Kind::Saved; });
  ASSERT_EQ(doc.SaveToRom(options, (folder.path / "copy.smc").string(), reporter, status), SaveResult::Saved);
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(doc.modified());
  EXPECT_FALSE(doc.unsavedParts().Has(DocumentPart::Background));
  EXPECT_FALSE(doc.unsavedParts().Any(PartsSavedBy(options)));
  // The room's box comes back checked; the others are left as they were.
  options.insertGfx = false;
  CheckUnsavedStructures(options, doc.unsavedParts());
  EXPECT_TRUE(options.insertRoom);
  EXPECT_FALSE(options.insertGfx);
  ASSERT_EQ(doc.SaveToRom(options, (folder.path / "copy.smc").string(), reporter, status), SaveResult::Saved);
  EXPECT_FALSE(doc.modified());
  // Each box names its structures.
  const struct {
    bool SaveOptions::*box;
    PartSet parts;
  } boxes[] = {{&SaveOptions::insertRoom, {DocumentPart::Header, DocumentPart::Map32, DocumentPart::Map}},
               {&SaveOptions::insertBackground, {DocumentPart::Background}},
               {&SaveOptions::insertMap16, {DocumentPart::Map16, DocumentPart::MapDir}},
               {&SaveOptions::insertGfx, {DocumentPart::Gfx}},
               {&SaveOptions::insertPalette, {DocumentPart::Palette}}};
  for (const auto& b : boxes) {
    SaveOptions none;
    none.insertRoom = none.insertBackground = none.insertMap16 = none.insertGfx = none.insertPalette = false;
    SaveOptions one = none;
    one.*(b.box) = true;
    EXPECT_EQ(PartsSavedBy(one), b.parts);
    CheckUnsavedStructures(none, b.parts);
    EXPECT_EQ(PartsSavedBy(none), b.parts);
  }
}

// A cancelled edit puts the derived pixels and colours back with the bytes, and says so.
TEST_F(RoomDocumentTest, ACancelledEditRebuildsPixelsAndColours) {
  const RoomData& r = doc.room();
  doc.SetPaletteRow(2);
  const std::vector<uint8_t> pixels = r.TilePixels;
  const auto colours = r.PaletteColours;
  const auto render = r.RenderColours;
  const auto row = r.RowColours;
  std::vector<DocumentChange> heard;
  doc.AddListener([&](const DocumentChange& c) { heard.push_back(c); });
  doc.BeginEdit("Paste 8x8 tile");
  RoomData& e = doc.edited();
  e.gfx.WriteByte(5 * 32, 0xFF);
  e.palette.WriteWord(16 * 2 + 4, 0x001F);
  RefreshTilePixels(e, 0, kTileCount);
  PaletteToColours(e);
  e.PaletteColours[3] = 0x123456;  // the default row
  BuildRenderColours(e);
  LoadRowColours(e);
  ASSERT_NE(r.TilePixels, pixels);
  doc.CancelEdit();
  EXPECT_EQ(r.TilePixels, pixels);
  EXPECT_EQ(r.PaletteColours, colours);
  EXPECT_EQ(r.RenderColours, render);
  EXPECT_EQ(r.RowColours, row);
  EXPECT_TRUE(doc.MatchesHistory());
  EXPECT_FALSE(doc.modified());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, DocumentChange::Kind::Cancelled);
  EXPECT_EQ(heard[0].parts, (PartSet{DocumentPart::Gfx, DocumentPart::Palette, DocumentPart::DefaultRow}));
  // Nothing to put back: nothing to hear.
  doc.BeginEdit("nothing");
  doc.CancelEdit();
  EXPECT_EQ(heard.size(), 1u);
}

// A stroke is one step; each paint is a Segment notice naming its blocks while the edit is open,
// and the commit names only what the segments did not show.
TEST_F(RoomDocumentTest, AStrokeNotifiesItsSegmentsAndCommitsOneStep) {
  const RoomData& r = doc.room();
  view.ScrollX = view.ScrollY = 0;
  const uint32_t cell = r.map.ReadWord(MapEntryOffset(2, 2));
  Select16x16Tile(r, doc.selection(), (r.map32.ReadWord(Map32EntryOffset(cell, 0)) + 1) & 0x3FF);
  std::vector<DocumentChange> heard;
  doc.AddListener([&](const DocumentChange& c) { heard.push_back(c); });
  MapStrokeCommand stroke;
  StrokeView shown;
  ASSERT_TRUE(stroke.Press(doc, view, {2 * 32 + 3, 2 * 32 + 3}, false, reporter, shown));
  EXPECT_TRUE(doc.editing());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, DocumentChange::Kind::Segment);
  EXPECT_EQ(heard[0].mapBlocks, (std::vector<Rect>{{64, 64, 96, 96}}));
  EXPECT_EQ(shown.status.rfind("Paste 16x16 tile", 0), 0u);
  stroke.Move(doc, view, {5 * 32 + 3, 2 * 32 + 3}, shown);  // three blocks to the right
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].kind, DocumentChange::Kind::Segment);
  EXPECT_FALSE(heard[1].mapBlocks.empty());
  stroke.End(doc, view, true, shown);
  EXPECT_FALSE(doc.editing());
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[2].kind, DocumentChange::Kind::Edit);
  EXPECT_TRUE(heard[2].shownWhileOpen);
  EXPECT_TRUE(heard[2].mapBlocks.empty());  // all on the screen already
  EXPECT_EQ(doc.UndoName(), kStepPaintMapTiles);
  EXPECT_EQ(doc.history().undoCount(), 1u);
  // Undo names the blocks to draw again.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(heard.back().kind, DocumentChange::Kind::Undo);
  EXPECT_FALSE(heard.back().mapBlocks.empty());
  // An undo in the middle of a stroke ends its edit: the rest of the stroke paints nothing.
  ASSERT_TRUE(stroke.Press(doc, view, {2 * 32 + 3, 2 * 32 + 3}, true, reporter, shown));  // a fill
  doc.Undo();  // commits the open edit first (nothing to record, nothing left to undo)
  ASSERT_FALSE(doc.editing());
  const State before = Snapshot(doc.room());
  stroke.Move(doc, view, {6 * 32 + 3, 6 * 32 + 3}, shown);
  stroke.End(doc, view, true, shown);
  EXPECT_STATE(Snapshot(doc.room()), before);
  EXPECT_FALSE(doc.editing());
  EXPECT_EQ(MapCellBox(static_cast<int>(MapEntryOffset(2, 2) / 2)), (Rect{64, 64, 96, 96}));
}

// The object commands: a dialog's Delete renames the step, a dialog that changes nothing records
// nothing, and an Add New that is not confirmed leaves nothing at all.
TEST_F(RoomDocumentTest, ObjectCommandsAreOneStepEach) {
  const int exits = ObjectCount(doc.room(), ObjectKind::Exit);
  ASSERT_GT(exits, 0);
  EXPECT_EQ(EditObject(doc, ObjectKind::Exit, 0, [](RoomData&, ObjectKind, int) { return 2; }), 2);
  EXPECT_FALSE(doc.CanUndo());
  EditObject(doc, ObjectKind::Exit, 0, [](RoomData& r, ObjectKind k, int i) { return DeleteObject(r, k, i) ? 1 : 2; });
  EXPECT_EQ(doc.UndoName(), ObjectStepName(ObjectStep::Delete, ObjectKind::Exit));
  EXPECT_EQ(ObjectCount(doc.room(), ObjectKind::Exit), exits - 1);
  const State before = Snapshot(doc.room());
  std::vector<DocumentChange::Kind> heard;
  doc.AddListener([&](const DocumentChange& c) { heard.push_back(c.kind); });
  int dialogs = 0;
  EXPECT_EQ(AddNewObjectWithDialog(doc, view, ObjectKind::Chest, [&](RoomData& r, ObjectKind k, int i) {
              ++dialogs;
              EXPECT_EQ(i, ObjectCount(r, k) - 1);  // the dialog sees the new record
              return 2;
            }),
            -1);
  EXPECT_EQ(dialogs, 1);
  EXPECT_STATE(Snapshot(doc.room()), before);
  EXPECT_EQ(doc.history().undoCount(), 1u);
  EXPECT_EQ(heard, (std::vector<DocumentChange::Kind>{DocumentChange::Kind::Cancelled}));
  const int chests = ObjectCount(doc.room(), ObjectKind::Chest);
  EXPECT_EQ(AddNewObjectWithDialog(doc, view, ObjectKind::Chest, [](RoomData&, ObjectKind, int) { return 1; }), chests);
  EXPECT_EQ(doc.UndoName(), ObjectStepName(ObjectStep::Add, ObjectKind::Chest));
}

TEST_F(RoomDocumentTest, OpeningAnotherRoomStartsANewHistoryAndAFailedOpenReleasesTheRoom) {
  ASSERT_TRUE(Edit("Write background tile", [&](RoomData& d) { d.background.WriteWord(0, 1); }));
  std::vector<DocumentChange::Kind> heard;
  doc.AddListener([&](const DocumentChange& c) { heard.push_back(c.kind); });
  ASSERT_EQ(Open(1), 1);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.modified());
  EXPECT_EQ(doc.room().source.roomNumber, 1u);
  ASSERT_TRUE(Edit("Write background tile", [&](RoomData& d) { d.background.WriteWord(0, 2); }));
  // Files refused before any of their bytes is read leave the room, its history and its file.
  TempFolder folder;
  const fs::path small = folder.path / "small.smc";
  std::ofstream(small, std::ios::binary) << "tiny";
  for (const std::string& refused : {SampleRom() + ".missing", small.string(), folder.path.string()}) {
    EXPECT_EQ(doc.OpenFromRom(view, refused, 2, reporter, status), 0) << refused;
    EXPECT_TRUE(doc.refused());
    EXPECT_TRUE(doc.room().RoomLoaded);
    EXPECT_EQ(doc.room().source.roomNumber, 1u);
    EXPECT_TRUE(doc.CanUndo());
    EXPECT_EQ(doc.path(), SampleRom());
  }
  MapDefinition definition;
  for (const std::string& refused : {(folder.path / "gone.vnm").string(), folder.path.string()}) {
    EXPECT_EQ(doc.OpenFromMap(view, definition, refused, reporter, status), 0) << refused;
    EXPECT_TRUE(doc.refused());
    EXPECT_TRUE(doc.CanUndo());
  }
  EXPECT_EQ(heard, (std::vector<DocumentChange::Kind>{DocumentChange::Kind::Opened, DocumentChange::Kind::Edit}));
  heard.clear();
  // One that is read and then fails releases the room.
  const fs::path unreadable = folder.path / "unreadable.smc";
  std::ofstream(unreadable, std::ios::binary) << std::string(0x400200, '\xFF');
  EXPECT_EQ(doc.OpenFromRom(view, unreadable.string(), 2, reporter, status), 0);
  EXPECT_FALSE(doc.refused());
  EXPECT_FALSE(doc.room().RoomLoaded);
  EXPECT_FALSE(doc.room().map.present());
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_TRUE(doc.path().empty());
  EXPECT_EQ(heard, (std::vector<DocumentChange::Kind>{DocumentChange::Kind::Closed}));
  EXPECT_FALSE(Edit("nothing", [](RoomData&) {}));  // no room: edits record nothing
}

TEST_F(RoomDocumentTest, TheDerivedBuffersFollowTheStructures) {
  // An edit that writes GFX bytes only still leaves TilePixels matching after commit and undo.
  const RoomData& r = doc.room();
  const std::vector<uint8_t> pixels = r.TilePixels;
  ASSERT_TRUE(Edit("Write 8x8 tile", [](RoomData& d) { d.gfx.WriteByte(5 * 32, 0xFF); }));
  EXPECT_NE(r.TilePixels, pixels);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(r.TilePixels[5 * 64 + x] & 1, 1);
  doc.Undo();
  EXPECT_EQ(r.TilePixels, pixels);
  // The 8x8 editor's row colours are rebuilt from the restored palette.
  doc.SetPaletteRow(2);
  const auto row = r.RowColours;
  ASSERT_TRUE(Edit("Edit Map Palette", [](RoomData& d) { d.palette.WriteWord(16 * 2 + 4, 0x001F); }));  // row 2 colour 2
  EXPECT_EQ(r.RowColours[2], 0xF80000u);
  doc.Undo();
  EXPECT_EQ(r.RowColours, row);
}

// Thousands of random edits, undos and redos against a model of the states: the document always
// equals the model's current state and keeps the Map_32 invariants; at the end undoing everything
// gives the opened room and redoing everything the last state, byte for byte.
TEST_F(RoomDocumentTest, ARandomSequenceMatchesAModelOfTheStates) {
  const RoomData& r = doc.room();
  std::mt19937 rng(1234);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  std::vector<uint64_t> model{Hash(r)};
  size_t current = 0;
  const State opened = Snapshot(r);
  // Few tiles, so that blocks are shared, reused and released all the time.
  const int tiles[] = {0, 0x11, 0x12, 0x13, 0x2A, 0x3FE};
  for (int stepNumber = 0; stepNumber < 3000; ++stepNumber) {
    const int what = pick(20);
    if (what < 4) {
      if (doc.Undo()) --current;
      else EXPECT_EQ(current, 0u);
    } else if (what < 6) {
      if (doc.Redo()) ++current;
      else EXPECT_EQ(current + 1, model.size());
    } else {
      bool changed = Edit("random", [&](RoomData& d) {
        if (what < 15) {
          Paste(d, pick(12), pick(12), pick(4), tiles[pick(6)]);
        } else if (what == 15) {
          d.gfx.WriteByte(static_cast<uint32_t>(pick(kGfxCapacity)), static_cast<uint8_t>(rng()));
        } else if (what == 16) {
          AddNewObject(d, view, static_cast<ObjectKind>(pick(4)));
        } else if (what == 17) {
          RemoveObject(d, static_cast<ObjectKind>(pick(4)), 0);
        } else if (what == 18) {
          d.palette.WriteWord(static_cast<uint32_t>(pick(112) * 2), static_cast<uint16_t>(rng() & 0x7FFF));
        } else {
          d.mapDir.WriteByte(static_cast<uint32_t>(pick(kMapDirCapacity)), static_cast<uint8_t>(rng()));
        }
      });
      if (changed) {
        model.resize(current + 1);
        model.push_back(Hash(r));
        ++current;
      }
    }
    ASSERT_EQ(Hash(r), model[current]) << "step " << stepNumber;
    ASSERT_NO_FATAL_FAILURE(ExpectMap32Invariants(r)) << "step " << stepNumber;
  }
  ASSERT_GT(model.size(), 1000u);
  while (doc.Redo()) ++current;
  const State last = Snapshot(r);
  while (doc.Undo()) {
  }
  EXPECT_STATE(Snapshot(r), opened);
  while (doc.Redo()) {
  }
  EXPECT_STATE(Snapshot(r), last);
}

TEST_F(RoomDocumentTest, TheHistoryStaysWithinItsBudgetDroppingTheOldest) {
  const RoomData& r = doc.room();
  const size_t limit = 16 * 1024;
  doc.SetHistoryLimit(limit);
  std::vector<uint64_t> states{Hash(r)};
  for (int i = 0; i < 400; ++i) {
    ASSERT_TRUE(Edit("Write 8x8 tile", [&](RoomData& d) {
      for (uint32_t b = 0; b < 32; ++b) d.gfx.WriteByte(static_cast<uint32_t>(i) * 32 + b, static_cast<uint8_t>(i + b + 1));
    }));
    states.push_back(Hash(r));
    ASSERT_LE(doc.history().bytes(), limit);
  }
  const size_t kept = doc.history().undoCount();
  EXPECT_GT(kept, 10u);
  EXPECT_LT(kept, 400u);
  // Undo reaches back exactly as far as the steps that were kept.
  while (doc.Undo()) {
  }
  EXPECT_EQ(Hash(r), states[400 - kept]);
  EXPECT_TRUE(doc.modified());  // the opened state lies beyond the dropped steps
  // A step larger than the whole budget is not kept at all; the edit itself stays.
  doc.SetHistoryLimit(1024);
  EXPECT_LE(doc.history().bytes(), 1024u);
  ASSERT_TRUE(Edit("Write 8x8 tiles", [](RoomData& d) {
    for (uint32_t i = 0; i < 0x800; ++i) d.gfx.WriteByte(i * 2, 0x5A);
  }));
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(r.gfx.ReadByte(0), 0x5A);
  EXPECT_TRUE(doc.MatchesHistory());
}

// The cells a paint changed, which the map view draws again alone: every cell whose picture
// changed is among them, and few others.
TEST_F(RoomDocumentTest, ChangedMapCellsCoverEveryCellWhosePictureChanged) {
  const RoomData& r = doc.room();
  auto shown = [&] {
    std::vector<std::array<uint16_t, 4>> tiles(kMapCells);
    for (int c = 0; c < kMapCells; ++c)
      for (int q = 0; q < 4; ++q)
        tiles[static_cast<size_t>(c)][static_cast<size_t>(q)] =
            r.map32.ReadWord(Map32EntryOffset(r.map.ReadWord(static_cast<uint32_t>(c * 2)), q));
    return tiles;
  };
  std::mt19937 rng(7);
  for (int i = 0; i < 60; ++i) {
    const auto before = shown();
    if (!Edit("Paste 16x16 tile", [&](RoomData& d) { Paste(d, int(rng() % 12), int(rng() % 12), int(rng() % 4), int(rng() % 8)); }))
      continue;
    const auto after = shown();
    const std::vector<int> cells = ChangedMapCells(r, *doc.history().NextUndo());
    int pictureChanged = 0;
    for (int c = 0; c < kMapCells; ++c) {
      if (before[static_cast<size_t>(c)] == after[static_cast<size_t>(c)]) continue;
      ++pictureChanged;
      EXPECT_TRUE(std::binary_search(cells.begin(), cells.end(), c)) << "cell " << c;
    }
    EXPECT_GE(pictureChanged, 1);
    EXPECT_LE(cells.size(), 8u);  // the pasted cell, and the cells renumbered by a release
  }
}

TEST(DiffBytes, JoinsCloseRunsAndKeepsFarOnesApart) {
  std::vector<uint8_t> a(200, 0), b = a;
  b[3] = 1;
  b[10] = 1;   // close to the first: one span [3, 11)
  b[150] = 1;  // far: a span of its own
  b[199] = 1;  // the last byte
  auto spans = DiffBytes(a, b);
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].offset, 3u);
  EXPECT_EQ(spans[0].after.size(), 8u);
  EXPECT_EQ(spans[0].before, std::vector<uint8_t>(8, 0));
  EXPECT_EQ(spans[1].offset, 150u);
  EXPECT_EQ(spans[1].after, std::vector<uint8_t>{1});
  EXPECT_EQ(spans[2].offset, 199u);
  EXPECT_TRUE(DiffBytes(a, a).empty());
}

}  // namespace
}  // namespace varnel
