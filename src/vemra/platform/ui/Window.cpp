/*
 * Runs an SDL window on the UI thread while frames may arrive from another. The panel is placed on
 * a HeadlessDisplay; each frame shown there makes the Waker post an SDL event, which ends the wait
 * in ProcessEvents. That call runs tasks, hands input to the window it belongs to and paints the
 * newest frame if it is not on the screen yet. Size changes go the other way, from SDL through the
 * display to the panel.
 */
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

// Rounds to the nearest pixel within 1 to 32767: 100.5 DIPs at scale 1.5 are 150.75, so 151. fmax
// also turns a NaN into 1, so lround gets a number that fits.
int ToPixels(float dips, float scale) {
  return static_cast<int>(std::lround(std::fmin(std::fmax(dips * scale, 1.0F), 32767.0F)));
}

// A panel truncates DIPs times scale, so a quotient that was rounded down would cost it a pixel.
float ExtentInDips(int pixels, float scale) {
  const float dips = static_cast<float>(pixels) / scale;
  return dips * scale < static_cast<float>(pixels) ? std::nextafter(dips, HUGE_VALF) : dips;
}

Size SizeOf(SDL_Window* window, float scale) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  return {ExtentInDips(width, scale), ExtentInDips(height, scale)};
}

// If SDL cannot tell, the rate stays 0 and HeadlessDisplay takes its default.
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
    // `pending` stays set until Rearm, so a burst of frames and tasks costs one event.
    if (stopped || std::exchange(pending, true)) return;
    SDL_Event event{.type = SDL_USEREVENT};
    // Pushed under the lock, so that once Stop has returned no push is still under way.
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
    display = std::make_shared<HeadlessDisplay>(SizeOf(window.get(), scale), scale,
                                                RefreshRateOf(window.get()));
    // The handlers share the waker and do not capture `this`, since one may still be running on
    // another thread while the window is destroyed.
    frameShown = display->FrameShown().Subscribe([waker = waker](const Frame&) { waker->Wake(); });
    taskPosted = dispatcher->Posted().Subscribe([waker = waker] { waker->Wake(); });
  }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  // Runs before the members go, so no wake-up reaches SDL once the session ends.
  ~Native() { waker->Stop(); }

  void Content(std::shared_ptr<SwapChainPanel> panel) {
    const auto old = HasContent() ? content : nullptr;
    content = std::move(panel);
    // The old panel leaves before the new one is placed. Setting the same panel again does not
    // unload it.
    if (old && old != content) old->Parent(nullptr);
    if (content) content->Parent(display);
  }

  void Close() {
    // Set first, so that painting stops even if a handler raises while the panel is unloaded.
    closed = true;
    SDL_HideWindow(window.get());
    Content(nullptr);
  }

  void ProcessEvents(std::chrono::milliseconds timeout) {
    // Another window's call may have taken this one's wake-up, or an exception skipped its
    // handling.
    waker->Rearm();
    // Must follow Rearm: a task posted from here on pushes a new event and so ends the wait below.
    // In the reverse order its wake-up could be lost.
    dispatcher->ProcessEvents();
    // The event for this frame may already be gone, so the queue is only polled, without waiting.
    if (IsStale()) timeout = {};

    SDL_Event event;
    for (bool more = SDL_WaitEventTimeout(&event, static_cast<int>(timeout.count())); more;
         more = SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) Close();
      // The queue is shared by all windows, so the target may be another window than this one.
      // Wake-ups have no target; ending the wait was their whole task.
      if (Native* target = TargetOf(event)) target->HandleEvent(event);
    }
    // Rearmed before the tasks and the painting, so that a frame arriving during either leaves an
    // event for the next call.
    waker->Rearm();
    dispatcher->ProcessEvents();
    if (IsStale()) Paint();
  }

  Frame LatestFrame() const { return display->LatestFrame(); }
  bool IsClosed() const { return closed; }

 private:
  // A panel that has moved on to another display is no longer this window's to hide or unload.
  bool HasContent() const { return content && content->Parent() == display; }

  bool IsStale() const {
    // Comparing pointers is enough: `painted` keeps its buffer alive, so a new frame cannot reuse
    // that address.
    return !closed && (needsPaint || display->LatestFrame().pixels != painted);
  }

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
      // SDL gives no window the ID 0, so TargetOf returns null and HandleEvent is not called.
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
      // Only the two mouse button events get here, because WindowIdOf finds no window for other
      // types.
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
    // The window system may have lost what was drawn, so the same frame is painted again.
    needsPaint = true;
    if (change.event == SDL_WINDOWEVENT_CLOSE) {
      Close();
    } else if (change.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      display->LayoutSize(SizeOf(window.get(), display->Scale()));
    }
    // Read from the flags, since hidden and minimised can overlap: minimising a hidden window
    // changes nothing for the panel.
    const bool isHidden =
        (SDL_GetWindowFlags(window.get()) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
    if (std::exchange(hidden, isHidden) != isHidden && HasContent()) {
      content->Visibility(isHidden ? Visibility::Collapsed : Visibility::Visible);
    }
  }

  float ToDips(int pixels) const { return static_cast<float>(pixels) / display->Scale(); }

  PointerEventArgs PointerAt(const SDL_Event& event, int x, int y) const {
    // SDL counts milliseconds in 32 bits. Widening first keeps the product from wrapping after
    // about 71 minutes.
    return {.position = {ToDips(x), ToDips(y)},
            .timestamp = std::uint64_t{event.common.timestamp} * 1000};
  }

  void Paint() {
    const Frame frame = display->LatestFrame();
    // Noted before drawing, so a failure below is raised once and not again until there is a new
    // frame or window change.
    painted = frame.pixels;
    needsPaint = false;
    // Fetched for each painting, because SDL invalidates the surface when the window is resized.
    SDL_Surface* screen = SDL_GetWindowSurface(window.get());
    if (!screen) throw detail::SdlFailure(E_FAIL, "Cannot draw in the window");
    SDL_Rect place{0, 0, ToPixels(frame.size.Width, display->Scale()),
                   ToPixels(frame.size.Height, display->Scale())};
    // A frame may be older than the last resize. One of 400 x 300 DIPs at scale 2 covers 800 x 600
    // pixels; in a window 1000 wide the rest must be cleared to black.
    if (!painted || place.w < screen->w || place.h < screen->h) SDL_FillRect(screen, nullptr, 0);
    if (painted) SDL_BlitScaled(WrapOpaque(*painted).get(), nullptr, screen, &place);
    SDL_UpdateWindowSurface(window.get());
  }

  // Premultiplied pixels without their alpha are those pixels over black.
  static Handle<SDL_Surface, SDL_FreeSurface> WrapOpaque(const PixelBuffer& pixels) {
    // The surface borrows the pixels: SDL only reads them as a blit source, and freeing the
    // surface leaves them alone. They must outlive it.
    return Handle<SDL_Surface, SDL_FreeSurface>(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(pixels.Row(0)), static_cast<int>(pixels.Width()),
        static_cast<int>(pixels.Height()), 32, static_cast<int>(pixels.Stride()),
        SDL_PIXELFORMAT_XRGB8888));
  }

  Window& owner;
  // Declared before `window`, so SDL starts before the window opens and is released after it is
  // destroyed.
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
  // Unloading the panel runs handlers that may raise, and an exception must not leave a
  // destructor.
  IgnoreFailure([this] { Close(); });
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
