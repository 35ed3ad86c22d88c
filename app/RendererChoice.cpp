#include "app/RendererChoice.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace app {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The driver behind an OpenGL (or OpenGL ES) renderer, asked while its context is current; empty
// for any other renderer.
std::string GlDriverName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return {};
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

}  // namespace

bool IsProcessorRasterizer(std::string_view driverName) {
    const std::string name = Lower(driverName);
    for (const char* soft : {"llvmpipe", "softpipe", "lavapipe", "swiftshader", "software rasterizer"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

ChosenRenderer ChooseRenderer(SDL_Window* window, std::string_view request) {
    ChosenRenderer out;
    if (request != "software") {
        out.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (out.renderer) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(out.renderer, &info);
            const std::string driver = GlDriverName(out.renderer);
            out.description = std::string(info.name ? info.name : "accelerated") +
                              (driver.empty() ? std::string() : " on " + driver);
            if (request == "accelerated" || !IsProcessorRasterizer(driver)) return out;
            // A driver drawing on the processor: the software path does the same work faster.
            SDL_DestroyRenderer(out.renderer);
            out.renderer = nullptr;
            out.description = "software (the graphics driver " + driver + " draws on the processor)";
        }
    }
    // The software renderer's picture goes to the window as it is: SDL would otherwise hand it to
    // the graphics driver as a texture, which is the slow driver all over again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    out.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (out.description.empty()) out.description = "software";
    return out;
}

}  // namespace app
