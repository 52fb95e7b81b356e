#include "platform/Stream.h"

#include <gtest/gtest.h>

#include "tests/fixtures/TempDir.h"

TEST(MemoryStream, ShortReadRaisesReadErrorAndWriteGrows) {
  TMemoryStream stream;
  stream.WriteBuffer("abc", 3);
  EXPECT_EQ(stream.Size(), 3);
  stream.SetPosition(1);
  char two[2];
  stream.ReadBuffer(two, 2);
  EXPECT_EQ(std::string(two, 2), "bc");
  EXPECT_THROW(stream.ReadByte(), EReadError);
  try {
    stream.ReadByte();
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
}

TEST(FileStream, WritesAndReadsBackAndReportsMissingFile) {
  fixtures::TempDir dir;
  const std::string name = (dir.path() / "f.bin").string();
  {
    TFileStream out(name, TFileStream::fmCreate);
    out.WriteBuffer("\x01\x02\x03", 3);
  }
  TMemoryStream in;
  in.LoadFromFile(name);
  EXPECT_EQ(in.Bytes(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_THROW(TFileStream((dir.path() / "missing").string(), TFileStream::fmOpenRead),
               EFOpenError);
}

// A folder answers an open as a file here, with a size of 2^63 - 1; a pipe blocks the open until
// a writer comes; a device reads without end. A data file that is none of these must fail like
// a missing one, at once and before anything is sized from it, and say which file it was.
TEST(FileStream, OnlyARegularFileOpens) {
  for (fixtures::NonFile kind : fixtures::kNonFiles) {
    fixtures::TempDir dir;
    const std::string name = (dir.path() / "QLM_RT.qdb").string();
    fixtures::makeNonFile(kind, name);
    const std::string message = "Cannot open file \"" + name + "\"";
    for (TFileStream::Mode mode : {TFileStream::fmOpenRead, TFileStream::fmCreate}) {
      try {
        TFileStream stream(name, mode);
        ADD_FAILURE() << fixtures::nonFileName(kind) << " opened in mode " << mode;
      } catch (const EFOpenError& error) {
        EXPECT_EQ(error.what(), message) << fixtures::nonFileName(kind);
      }
    }
    TMemoryStream in;
    try {
      in.LoadFromFile(name);
      ADD_FAILURE() << fixtures::nonFileName(kind) << " loaded";
    } catch (const EFOpenError& error) {
      EXPECT_EQ(error.what(), message) << fixtures::nonFileName(kind);
    }
  }
}
