/*
 * Checks which message boxes the report functions produce, using a reporter that records boxes
 * instead of showing them.
 */
#include "room/reporter.h"

#include <gtest/gtest.h>

#include "room/error_codes.h"

namespace varnel {
namespace {

// Four calls leave two boxes: codes 1 and -10 add none, so a caller can pass on a result without
// testing it first.
TEST(Reporter, ErrorBoxesUseTheCodeCaptionAndTheSubject) {
  RecordingReporter r;
  ReportError(r, StructureTooLarge, "Map Data");
  ReportError(r, 1, "x");
  ReportError(r, -10, "x");
  ReportError(r, OpenFailed, "rom.smc");
  ASSERT_EQ(r.boxes.size(), 2u);
  EXPECT_EQ(r.boxes[0].caption, "Structure too large, will be truncated");
  EXPECT_EQ(r.boxes[0].text, "Map Data");
  EXPECT_EQ(r.boxes[1].caption, "Couldn't open file: ");
}

// The second problem is dropped, and the text of the first carries a note saying so.
TEST(Reporter, OnlyTheFirstHeaderProblemOfALoadIsShown) {
  RecordingReporter r;
  ReportHeaderProblem(r, "Map Address may be invalid!");
  ReportHeaderProblem(r, "GFX # may be invalid!");
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0].caption, "Room Header Corrupt!");
  EXPECT_EQ(r.boxes[0].text,
            "Map Address may be invalid!  Note that all other room header errors will not be reported.");
}

// Five kinds give only three boxes; the captions must come in this order.
TEST(Reporter, SuccessKinds) {
  RecordingReporter r;
  for (int kind : {0, 1, 2, 3, 4}) ReportSuccess(r, kind, "p");
  ASSERT_EQ(r.boxes.size(), 3u);
  EXPECT_EQ(r.boxes[0].caption, "Map saved to file");
  EXPECT_EQ(r.boxes[1].caption, "Map saved to ROM");
  EXPECT_EQ(r.boxes[2].caption, "Bitmap saved to file");
}

}  // namespace
}  // namespace varnel
