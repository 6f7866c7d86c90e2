#include "vemra/platform/ui/Window.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "vemra/platform/base/Lifetime.h"
#include "vemra/platform/ui/HeadlessDisplay.h"
#include "vemra/platform/ui/detail/DesktopSession.h"

namespace VemraDX::platform {
namespace {

constexpr const char* NativeKey = "VemraDX.Window";

int ToPixels(float dips, float scale) {
  return static_cast<int>(std::lround(std::fmin(std::fmax(dips * scale, 1.0F), 32767.0F)));
}

int RefreshRateOf(SDL_Window* window) {
  SDL_DisplayMode mode{};
  SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode);
  return mode.refresh_rate;
}

// Lets other threads interrupt the wait for input, with one event in the queue at most.
class Waker {
 public:
  void Wake() {
    const std::lock_guard guard(mutex);
    if (stopped || std::exchange(pending, true)) return;
    SDL_Event event{.type = SDL_USEREVENT};
    SDL_PushEvent(&event);
  }

  void Rearm() {
    const std::lock_guard guard(mutex);
    pending = false;
  }

  void Stop() {
    const std::lock_guard guard(mutex);
    stopped = true;
  }

 private:
  std::mutex mutex;
  bool pending = false;
  bool stopped = false;
};

}  // namespace

// The render thread leaves its frames in a headless display; the UI thread copies them to the
// screen. So presenting never waits for the UI thread or the window system.
class Window::Native {
 public:
  Native(Window& owner, const std::string& title, Size size, float scale) : owner(owner) {
    window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  ToPixels(size.Width, scale), ToPixels(size.Height, scale),
                                  SDL_WINDOW_RESIZABLE));
    if (!window) throw detail::SdlFailure(E_FAIL, "Cannot open a window");
    SDL_SetWindowData(window.get(), NativeKey, this);
    display = std::make_shared<HeadlessDisplay>(size, scale, RefreshRateOf(window.get()));
    frameShown = display->FrameShown().Subscribe([waker = waker](const Frame&) { waker->Wake(); });
    taskPosted = dispatcher->Posted().Subscribe([waker = waker] { waker->Wake(); });
  }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  ~Native() { waker->Stop(); }

  void Content(std::shared_ptr<SwapChainPanel> panel) {
    if (const auto old = std::exchange(content, std::move(panel))) old->Parent(nullptr);
    if (content) content->Parent(display);
  }

  void Close() {
    closed = true;
    SDL_HideWindow(window.get());
    Content(nullptr);
  }

  void ProcessEvents(std::chrono::milliseconds timeout) {
    dispatcher->ProcessEvents();
    SDL_Event event;
    for (bool more = SDL_WaitEventTimeout(&event, static_cast<int>(timeout.count())); more;
         more = SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) Close();
      if (Native* target = TargetOf(event)) target->HandleEvent(event);
    }
    waker->Rearm();
    dispatcher->ProcessEvents();
    if (!closed && (needsPaint || display->LatestFrame().pixels != painted)) Paint();
  }

  Frame LatestFrame() const { return display->LatestFrame(); }
  bool IsClosed() const { return closed; }

 private:
  static Native* TargetOf(const SDL_Event& event) {
    SDL_Window* window = SDL_GetWindowFromID(WindowIdOf(event));
    return window ? static_cast<Native*>(SDL_GetWindowData(window, NativeKey)) : nullptr;
  }

  static Uint32 WindowIdOf(const SDL_Event& event) {
    switch (event.type) {
      case SDL_WINDOWEVENT: return event.window.windowID;
      case SDL_KEYDOWN: return event.key.windowID;
      case SDL_MOUSEMOTION: return event.motion.windowID;
      case SDL_MOUSEWHEEL: return event.wheel.windowID;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: return event.button.windowID;
      default: return 0;
    }
  }

  void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
      case SDL_WINDOWEVENT: return HandleChange(event.window);
      case SDL_KEYDOWN: return owner.KeyDown.Raise(static_cast<char32_t>(event.key.keysym.sym));
      case SDL_MOUSEMOTION:
        return owner.PointerMoved.Raise(PointerAt(event, event.motion.x, event.motion.y));
      case SDL_MOUSEWHEEL: {
        PointerEventArgs args = PointerAt(event, event.wheel.mouseX, event.wheel.mouseY);
        args.wheelDelta = event.wheel.preciseY;
        return owner.PointerWheelChanged.Raise(args);
      }
      default: {
        PointerEventArgs args = PointerAt(event, event.button.x, event.button.y);
        if (event.button.button == SDL_BUTTON_LEFT) args.button = PointerButton::Left;
        if (event.button.button == SDL_BUTTON_RIGHT) args.button = PointerButton::Right;
        const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
        return (pressed ? owner.PointerPressed : owner.PointerReleased).Raise(args);
      }
    }
  }

  void HandleChange(const SDL_WindowEvent& change) {
    needsPaint = true;
    if (change.event == SDL_WINDOWEVENT_CLOSE) {
      Close();
    } else if (change.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      display->LayoutSize({ToDips(change.data1), ToDips(change.data2)});
    }
    const bool isHidden =
        (SDL_GetWindowFlags(window.get()) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
    if (std::exchange(hidden, isHidden) != isHidden && content) {
      content->Visibility(isHidden ? Visibility::Collapsed : Visibility::Visible);
    }
  }

  float ToDips(int pixels) const { return static_cast<float>(pixels) / display->Scale(); }

  PointerEventArgs PointerAt(const SDL_Event& event, int x, int y) const {
    return {.position = {ToDips(x), ToDips(y)},
            .timestamp = std::uint64_t{event.common.timestamp} * 1000};
  }

  void Paint() {
    const Frame frame = display->LatestFrame();
    painted = frame.pixels;
    needsPaint = false;
    SDL_Surface* screen = SDL_GetWindowSurface(window.get());
    if (!screen) throw detail::SdlFailure(E_FAIL, "Cannot draw in the window");
    SDL_Rect place{0, 0, ToPixels(frame.size.Width, display->Scale()),
                   ToPixels(frame.size.Height, display->Scale())};
    if (!painted || place.w < screen->w || place.h < screen->h) SDL_FillRect(screen, nullptr, 0);
    if (painted) SDL_BlitScaled(WrapOpaque(*painted).get(), nullptr, screen, &place);
    SDL_UpdateWindowSurface(window.get());
  }

  // Premultiplied pixels without their alpha are those pixels over black.
  static Handle<SDL_Surface, SDL_FreeSurface> WrapOpaque(const PixelBuffer& pixels) {
    return Handle<SDL_Surface, SDL_FreeSurface>(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(pixels.Row(0)), static_cast<int>(pixels.Width()),
        static_cast<int>(pixels.Height()), 32, static_cast<int>(pixels.Stride()),
        SDL_PIXELFORMAT_XRGB8888));
  }

  Window& owner;
  detail::DesktopSession session;
  Handle<SDL_Window, SDL_DestroyWindow> window;
  std::shared_ptr<CoreDispatcher> dispatcher = CoreDispatcher::GetForCurrentThread();
  std::shared_ptr<Waker> waker = std::make_shared<Waker>();
  std::shared_ptr<HeadlessDisplay> display;
  std::shared_ptr<SwapChainPanel> content;
  std::shared_ptr<const PixelBuffer> painted;
  Subscription frameShown;
  Subscription taskPosted;
  bool needsPaint = true;
  bool hidden = false;
  bool closed = false;
};

Window::Window(const std::string& title, Size size, float scale)
    : native(std::make_unique<Native>(*this, title, size, scale)) {}

Window::~Window() {
  (void)ToHResult([this] { Close(); });
}

void Window::Content(std::shared_ptr<SwapChainPanel> panel) {
  native->Content(std::move(panel));
}

Frame Window::LatestFrame() const {
  return native->LatestFrame();
}

void Window::Close() {
  native->Close();
}

bool Window::IsClosed() const {
  return native->IsClosed();
}

void Window::ProcessEvents(std::chrono::milliseconds timeout) {
  native->ProcessEvents(timeout);
}

}  // namespace VemraDX::platform
