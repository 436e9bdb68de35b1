// The floor of a window's cost: an SDL window that clears and presents a black
// frame 60 times a second, made with the renderer the game would choose
// (SDL's software renderer unless a GPU draws; QV_RENDER_DRIVER names another),
// for QV_BLANK_SECONDS (default 20) seconds. bench/window_cpu/run.sh measures it
// beside the game in the same X server.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "blank_window: no video (%s)\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("blank", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
  const char* driver = std::getenv("QV_RENDER_DRIVER");
  const std::string wanted = driver ? driver : "software";
  SDL_Renderer* sdl = nullptr;
  if (window && wanted == "software") {
    // As the game's window does: the window system's framebuffer, not a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (window && !sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!sdl) {
    std::fprintf(stderr, "blank_window: no renderer (%s)\n", SDL_GetError());
    return 1;
  }
  const char* length = std::getenv("QV_BLANK_SECONDS");
  const double run_s = length ? std::atof(length) : 20.0;
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto next = start;
  long frames = 0;
  for (bool running = true; running && clock::now() - start < std::chrono::duration<double>(run_s);) {
    for (SDL_Event e; SDL_PollEvent(&e);)
      if (e.type == SDL_QUIT) running = false;
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    SDL_RenderPresent(sdl);
    ++frames;
    next += std::chrono::nanoseconds(1'000'000'000 / 60);
    std::this_thread::sleep_until(next);
  }
  const double secs = std::chrono::duration<double>(clock::now() - start).count();
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl, &info);
  std::fprintf(stderr, "blank window: %ld frames in %.1f s (%.1f a second), with %s\n", frames, secs, frames / secs,
               info.name);
  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
