/*
 * Saves a video picture as a JPEG file and tells the user where it went. savePhoto drives the
 * steps: nextPhotoName builds a name from the clock and a serial, the photo folder is made when
 * missing, and writeJpeg encodes the picture. The engine's own codec gets the first try, and
 * libjpeg takes over when that throws. A failure after the name is taken ends in one log line,
 * without a chat message.
 */
#include <OgreCodec.h>
#include <OgreException.h>
#include <OgreImage.h>
#include <OgrePixelFormat.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <vector>

// After <cstdio>: it uses FILE and size_t.
#include <jpeglib.h>

#include "lumora/features/CAvListener.h"
#include "lumora/features/CChat.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/stores/IStoreHost.h"
#include "oskit/Text.h"

namespace Av {

namespace {

// The serial of the photo within its second, for the whole process.
uint16_t photoSerial = 1;

// localtime_r fills the caller's own struct, so the result does not sit in a buffer shared with
// other callers.
std::tm localNow() {
  std::time_t now = std::time(nullptr);
  std::tm out{};
  localtime_r(&now, &out);
  return out;
}

// One clock for the whole process, never null: setLocalClock puts localNow back when it is given
// null.
CAvListener::LocalClock g_clock = &localNow;

const Frame::CChannelLog& avLog() {
  static const Frame::CChannelLog log("av");
  return log;
}

// libjpeg reports its errors here; the write gives up instead of ending the process.
struct JpegError {
  // Must stay the first member: onJpegError gets a pointer to this part and casts it back to the
  // whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg expects error_exit not to return, so control jumps to the setjmp in compressRgb.
[[noreturn]] void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Rows of 3-byte RGB pixels into the open file; false on a libjpeg error.
bool compressRgb(FILE* file, const unsigned char* rgb, int width, int height) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = &onJpegError;
  // Set before the first libjpeg call that can fail. An error comes back here as a second,
  // non-zero return.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they also set a quality, so our
  // own comes after them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the row: at
  // width 176, row 2 starts at byte 1056.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(rgb) + size_t(info.next_scanline) * size_t(width) * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

bool writeJpegFile(const Ogre::Image& image, const std::string& path) {
  const int width = int(image.getWidth()), height = int(image.getHeight());
  if (width <= 0 || height <= 0) return false;
  std::vector<unsigned char> rgb(size_t(width) * height * 3);
  Ogre::PixelBox source = image.getPixelBox();
  // Byte order R, G, B without row padding, as compressRgb reads it.
  Ogre::PixelBox target(width, height, 1, Ogre::PF_BYTE_RGB, rgb.data());
  Ogre::PixelUtil::bulkPixelConversion(source, target);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = compressRgb(file, rgb.data(), width, height);
  // Closing flushes the last buffered bytes, so a write error may show only here. The file is
  // closed after a failed compression too.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

// Through the engine's codec when it can encode JPEG, else through libjpeg.
bool writeJpeg(Ogre::Image& image, const std::string& path) {
  try {
    // getCodec throws when no codec reads the extension.
    if (Ogre::Codec::getCodec("jpg")) {
      image.save(path);
      return true;
    }
  } catch (const Ogre::Exception&) {
    // No codec, or one that only reads JPEG.
  }
  return writeJpegFile(image, path);
}

}  // namespace

void CAvListener::setLocalClock(LocalClock clock) { g_clock = clock ? clock : &localNow; }

std::string CAvListener::nextPhotoName() {
  const std::tm t = g_clock();
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%04d%02d%02d_%02d%02d%02d_", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  // Photos of one second share the prefix and count 001, 002 and so on; a new prefix starts again
  // at 001.
  if (mPhotoTime != prefix) {
    mPhotoTime = prefix;
    photoSerial = 1;
  } else {
    ++photoSerial;
  }
  char serial[16];
  std::snprintf(serial, sizeof serial, "%03d", int(photoSerial));
  return mPhotoTime + serial + ".jpg";
}

void CAvListener::savePhoto(Ogre::Image* image) {
  if (!image) return;
  const std::string name = nextPhotoName();
  const CFrameMedia* media = StoreHost::media();
  const std::string folder = media ? media->path(CFrameMedia::DirUserPhoto) : std::string();
  if (folder.empty()) {
    avLog().error("CAvListener::savePhoto no photo folder");
    return;
  }
  std::error_code failed;
  // Makes one level only, so a missing parent is an error, while a folder that already exists is
  // not.
  std::filesystem::create_directory(folder, failed);
  if (failed) {
    avLog().error("CAvListener::savePhoto cannot create the folder " + Os::utf8ToGbk(folder) + ": " + failed.message());
    return;
  }
  const std::string path = folder + "/" + name;
  if (!image->getData() || !writeJpeg(*image, path)) {
    avLog().error("CAvListener::savePhoto cannot write " + Os::utf8ToGbk(path));
    return;
  }
  if (mChat)
    mChat->showSystemPrompt(2, "视频照片 %s 已经成功保存至 %s 目录中", name.c_str(), Os::utf8ToGbk(folder).c_str());
}

}  // namespace Av
