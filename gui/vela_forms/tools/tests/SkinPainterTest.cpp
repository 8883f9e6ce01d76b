// The painter paints every image of an imageset it has a look for and refuses an imageset
// with an image it has none for, writing no picture: a blank area reads as a missing one.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/TempDir.h"

namespace {

struct Painted {
  int status;
  std::string output;
};

// Runs the painter through the shell and waits for it. Its error stream is merged into the output,
// so refusal messages can be checked too. The paths sit in single quotes and must hold none
// themselves.
Painted paint(const std::string& imageset, const std::string& png) {
  const std::string command =
      "ASAN_OPTIONS=detect_leaks=0 '" + std::string(VELA_SKIN_PAINTER) + "' '" + imageset + "' '" + png + "' 2>&1";
  // A status of -1 means no exit code was had: the pipe did not open or a signal ended the run.
  Painted run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  // The output is read to its end first, so the painter can't block on a full pipe. pclose gives a
  // wait status, which has to be unpacked to get the exit code.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string imageset(const std::string& images) {
  return "<?xml version=\"1.0\" ?>\n<Imageset version=\"2\" name=\"T\" imagefile=\"T.png\">\n" + images +
         "</Imageset>\n";
}

TEST(SkinPainter, PaintsTheLooksOfPanelsAndButtons) {
  testsupport::TempDir dir("vela_skin_painter");
  const std::string set = dir.write("T.imageset", imageset(R"(
  <Image name="PanelBack" xPos="0" yPos="0" width="16" height="16"/>
  <Image name="PanelTitle" xPos="16" yPos="0" width="16" height="28"/>
  <Image name="BoxTopLeft" xPos="32" yPos="0" width="3" height="3"/>
  <Image name="ButtonHoverMiddle" xPos="0" yPos="32" width="20" height="24"/>
)"));
  const Painted run = paint(set, dir.file("T.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  cairo_surface_t* png = cairo_image_surface_create_from_png(dir.file("T.png").c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  // Powers of two that hold every image, and a filled panel body.
  EXPECT_EQ(cairo_image_surface_get_width(png), 64);
  // The lowest edge is 32 + 24 = 56 and the rightmost 32 + 3 = 35, so both sides round up to 64.
  EXPECT_EQ(cairo_image_surface_get_height(png), 64);
  // The first pixel is PanelBack's top left corner; its top byte is alpha, and above 0xC0 is over
  // 75% opaque.
  const uint32_t body = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png))[0];
  EXPECT_GT(body >> 24, 0xC0u);
  cairo_surface_destroy(png);
}

TEST(SkinPainter, RefusesAnImageWithoutALook) {
  testsupport::TempDir dir("vela_skin_painter");
  // The last two names begin like known images, so a match on the beginning alone would wrongly
  // accept them.
  for (const char* unknown : {"NoSuchLook", "ButtonGlowingMiddle", "PanelCentre"}) {
    SCOPED_TRACE(unknown);
    const std::string set = dir.write(
        "T.imageset", imageset("  <Image name=\"PanelBack\" xPos=\"0\" yPos=\"0\" "
                               "width=\"16\" height=\"16\"/>\n  <Image name=\"" +
                               std::string(unknown) + "\" xPos=\"16\" yPos=\"0\" width=\"8\" height=\"8\"/>\n"));
    const Painted run = paint(set, dir.file("T.png"));
    // Exactly 1 tells a refusal from a crash (-1) or a program the shell can't find (127).
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(std::string("no look for the image ") + unknown), std::string::npos) << run.output;
    EXPECT_EQ(testsupport::readFile(dir.file("T.png")), "");
  }
}

}  // namespace
