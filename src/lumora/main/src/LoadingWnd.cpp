/*
 * Shows a borderless loading picture with moving dots from a thread of its own while other work
 * goes on. start() centres the window and launches the thread, which creates, uses and destroys
 * its SDL objects itself. The loop redraws about ten times a second until m_run reads zero. A
 * failure to draw is logged and clears m_drawing.
 */
#include "lumora/main/LoadingWnd.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>

#include "lumora/frame/ChannelLog.h"

const int LoadingWnd::kDotX[4] = {890, 908, 926, 944};

int LoadingWnd::advanceDots(Dots& dots, uint32_t nowMs) {
  if (!dots.started) {
    dots.started = true;
    dots.changed = nowMs;
  } else if (nowMs - dots.changed > 1000) {
    // The count cycles through 0, 1, 2, 3, 4 and back to 0, so it never exceeds the four entries
    // of kDotX.
    dots.count = dots.count >= 4 ? 0 : dots.count + 1;
    dots.changed = nowMs;
  }
  return dots.count;
}

LoadingWnd::~LoadingWnd() {
  // The stop must come before the join, or the join would wait on a loop that has no reason to
  // end.
  stop();
  join();
}

void LoadingWnd::start(int screenWidth, int screenHeight, bool fullScreen, const std::string& mediaFolder) {
  Params params;
  params.x = (screenWidth - params.width) / 2;
  params.y = (screenHeight - params.height) / 2;
  params.toolWindow = !fullScreen;
  params.background = mediaFolder + "bk.png";
  params.dot = mediaFolder + "dot.png";
  start(params);
}

void LoadingWnd::start(const Params& params) {
  // A thread that has finished but was not joined is still joinable, so a second start needs
  // join() first.
  if (m_thread.joinable()) return;
  // Set before the thread exists, as a loop that read zero at its first test would end without
  // drawing.
  m_run.store(1);
  m_thread = std::thread(&LoadingWnd::_threadProc, this, params);
}

void LoadingWnd::join() {
  if (m_thread.joinable()) m_thread.join();
}

void LoadingWnd::_threadProc(Params params) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Frame::gameLog().error(std::string("LoadingWnd - no video: ") + SDL_GetError());
    m_drawing.store(false);
    return;
  }
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
  if (params.toolWindow) flags |= SDL_WINDOW_SKIP_TASKBAR;
  SDL_Window* window = SDL_CreateWindow("", params.x, params.y, params.width, params.height, flags);
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* background = nullptr;
  SDL_Texture* dot = nullptr;
  if (window) {
    // Software drawing keeps the GL driver to the engine's thread.
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer) {
      background = IMG_LoadTexture(renderer, params.background.c_str());
      dot = IMG_LoadTexture(renderer, params.dot.c_str());
      if (!background || !dot) Frame::gameLog().error("LoadingWnd - pictures missing: " + params.background);
    }
  }
  if (!renderer) {
    Frame::gameLog().error(std::string("LoadingWnd - cannot draw: ") + SDL_GetError());
    m_drawing.store(false);
  }

  while (m_run.load()) {
    SDL_Event event;
    // Events are drained and dropped, even when there is no renderer.
    while (SDL_PollEvent(&event)) {
    }
    if (renderer) {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      if (background) {
        SDL_Rect whole = {0, 0, params.width, params.height};
        SDL_RenderCopy(renderer, background, nullptr, &whole);
      }
      const int count = advanceDots(m_dots, SDL_GetTicks());
      for (int i = 0; dot && i < count; ++i) {
        SDL_Rect place = {kDotX[i], kDotY, 16, 16};
        SDL_RenderCopy(renderer, dot, nullptr, &place);
      }
      SDL_RenderPresent(renderer);
      m_frames.fetch_add(1);
    }
    SDL_Delay(100);
  }

  // Textures go before their renderer, and the renderer before its window.
  if (dot) SDL_DestroyTexture(dot);
  if (background) SDL_DestroyTexture(background);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}
