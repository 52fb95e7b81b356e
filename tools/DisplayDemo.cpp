// Opens the game window with a test picture and echoes the buttons and the direction it reads,
// so that a person can try the display, the keys, F4/Alt+Enter (full screen), F5 (zoom), F12
// (reset) and a joystick:
//   DisplayDemo [--fullscreen] [--no-zoom] [--frames N] [--screenshot FILE.bmp]
// With --frames the demo ends by itself after N frames; --screenshot writes what the window
// shows at the last of them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "media/CaldraDraw.h"
#include "media/MultiInput.h"
#include "platform/FontRenderer.h"
#include "platform/SdlBackend.h"

namespace {

struct Options {
  bool fullScreen = false;
  bool zoom = true;
  long frames = 0;  // 0: until the window is closed
  std::string screenshot;
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fullscreen") {
      options.fullScreen = true;
    } else if (arg == "--no-zoom") {
      options.zoom = false;
    } else if (arg == "--frames" && i + 1 < argc) {
      options.frames = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--screenshot" && i + 1 < argc) {
      options.screenshot = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: DisplayDemo [--fullscreen] [--no-zoom] [--frames N] "
                   "[--screenshot FILE.bmp]\n");
      std::exit(2);
    }
  }
  return options;
}

// The colour bars of the top rows: black, blue, red, magenta, green, cyan, yellow, white.
constexpr uint32_t kBars[8] = {
    CaldraRgb(0, 0, 0),   CaldraRgb(0, 0, 255),   CaldraRgb(255, 0, 0),   CaldraRgb(255, 0, 255),
    CaldraRgb(0, 255, 0), CaldraRgb(0, 255, 255), CaldraRgb(255, 255, 0), CaldraRgb(255, 255, 255)};
constexpr const char* kButtonNames[10] = {"Dn", "Lt", "Rt", "Up", "OK",
                                          "No", "M1", "M2", "Sh", "Ct"};

void text(TCaldraBoard& board, int x, int y, const char* characters) {
  for (; *characters != 0; ++characters, x += 6) {
    const platform::GlyphTarget target{board.ScanLine(y) + x, board.GetWidth() - x,
                                       board.GetHeight() - y, board.GetWidth()};
    platform::renderCharacter(platform::FontFace::Gothic, std::string_view(characters, 1), target,
                              0xFFFF);
  }
}

void drawPicture(TCaldraBoard& board, const TMultiInput& input, long frame) {
  board.FillRect({0, 0, 320, 240}, CaldraRgb(255, 255, 255));
  board.FillRect({1, 1, 319, 239}, CaldraRgb(0, 0, 64));
  for (int i = 0; i < 8; ++i) board.FillRect(Bounds(40 * i, 8, 40, 52), kBars[i]);
  for (int y = 72; y < 136; y += 8) {
    for (int x = 8 + (y / 8 % 2) * 8; x < 312; x += 16) {
      board.FillRect(Bounds(x, y, 8, 8), CaldraRgb(96, 96, 96));
    }
  }
  for (int bit = 0; bit < 10; ++bit) {
    const TRect box = Bounds(8 + 31 * bit, 150, 26, 26);
    const bool held = input.FHeld & (1 << bit);
    const bool pressed = input.FPressed & (1 << bit);
    board.FillRect(box, pressed ? CaldraRgb(255, 255, 255)
                        : held  ? CaldraRgb(255, 160, 0)
                                : CaldraRgb(48, 48, 48));
    text(board, box.Left + 1, box.Top + 7, kButtonNames[bit]);
  }
  // The direction: a cross whose arm lights up.
  const int cx = 160;
  const int cy = 205;
  const struct {
    int direction;
    int x;
    int y;
  } arms[5] = {{0, 0, 0}, {2, 0, 12}, {4, -12, 0}, {6, 12, 0}, {8, 0, -12}};
  for (const auto& arm : arms) {
    board.FillRect(Bounds(cx + arm.x - 5, cy + arm.y - 5, 10, 10), input.FDirection == arm.direction
                                                                       ? CaldraRgb(0, 255, 0)
                                                                       : CaldraRgb(48, 48, 48));
  }
  board.FillRect(Bounds(int(frame % 300) + 10, 230, 8, 4), CaldraRgb(255, 0, 0));
  text(board, 8, 186, "F4 full");
  text(board, 8, 200, "F5 zoom");
  text(board, 8, 214, "F12 reset");
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  try {
    platform::SdlBackend backend;
    TCaldraDraw draw(backend);
    draw.SetFrameRate(60);
    draw.SetMaxLag(20);
    draw.SetScreenZoom(options.zoom);
    draw.SetScreenMode(options.fullScreen ? smFullScreen : smWindow);
    draw.Initialize();
    draw.SetTitle("Display demo");
    TMultiInput input(backend);
    long frame = 0;
    int runs = 0;
    draw.OnMain = [&] {
      std::printf("main loop started (%d)\n", ++runs);
      std::fflush(stdout);
      InputButtons lastHeld = 0;
      int32_t lastDirection = 0;
      for (;;) {
        input.Update();
        if (input.FHeld != lastHeld || input.FDirection != lastDirection) {
          std::printf("held %03X pressed %03X direction %d\n", unsigned(input.FHeld),
                      unsigned(input.FPressed), int(input.FDirection));
          std::fflush(stdout);
          lastHeld = input.FHeld;
          lastDirection = input.FDirection;
        }
        ++frame;
        const bool last = options.frames > 0 && frame >= options.frames;
        drawPicture(*draw.FBoard, input, frame);
        if (last && !options.screenshot.empty()) backend.captureNextPresent(options.screenshot);
        if (last || draw.GetLag() < draw.GetMaxLag() / 2) draw.Present();
        if (last) draw.Close();
        draw.WaitFrame();
      }
    };
    // Ending by the close of the window, not by an error box.
    bool closed = false;
    draw.OnCloseQuery = [&closed](bool&) { closed = true; };
    draw.Run();
    return closed ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
