#include "client/web/browser_control_view_windows.h"

#include "client/web/plain_page_fetch.h"
#include "client/web/player_gesture.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QUrl>
#include <QWidget>

#include <windows.h>

#include <cstdio>
#include <functional>
// The COM headers build on windows.h.
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <ole2.h>
#include <shobjidl.h>
#include <urlmon.h>
#include <wrl/client.h>

namespace vorbix {

namespace {

using Microsoft::WRL::ComPtr;

// The page of a hidden view is laid out as in a window of this size.
constexpr QSize HiddenPageSize(1024, 768);

class Bstr {
public:
    explicit Bstr(const QString &text)
        : value_(SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()),
                                   static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;

    BSTR get() const { return value_; }

private:
    BSTR value_;
};

// An event's arguments come in DISPPARAMS last first.
VARIANT &argument(const DISPPARAMS &params, UINT fromFirst) {
    return params.rgvarg[params.cArgs - 1 - fromFirst];
}

const VARIANT &dereferenced(const VARIANT &value) {
    return value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal ? *value.pvarVal : value;
}

QString textOf(const VARIANT &argument) {
    const VARIANT &value = dereferenced(argument);
    if (value.vt != VT_BSTR || !value.bstrVal)
        return {};
    return QString::fromWCharArray(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal)));
}

ULONG numberOf(const VARIANT &argument) {
    const VARIANT &value = dereferenced(argument);
    return value.vt == VT_I4 || value.vt == VT_UI4 ? value.ulVal : 0;
}

bool isTrue(const VARIANT &argument) {
    const VARIANT &value = dereferenced(argument);
    if (value.vt == (VT_BYREF | VT_BOOL))
        return value.pboolVal && *value.pboolVal != VARIANT_FALSE;
    return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
}

IDispatch *dispatchOf(const VARIANT &argument) {
    const VARIANT &value = dereferenced(argument);
    return value.vt == VT_DISPATCH ? value.pdispVal : nullptr;
}

void cancel(VARIANT &argument) {
    if (argument.vt == (VT_BYREF | VT_BOOL) && argument.pboolVal)
        *argument.pboolVal = VARIANT_TRUE;
}

// What a page may load in its view: the web, and the two addresses that never leave
// the page. Anything else (mailto, file, smb, steam, res, custom schemes) would reach
// another program or the player's files.
bool staysOnTheWeb(const QString &address) {
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("javascript") ||
           address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

bool isPlayerGesture(UINT message) {
    switch (message) {
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
    case WM_XBUTTONUP:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return true;
    default:
        return false;
    }
}

bool isKeyMessage(UINT message) {
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

// The native window a control sits in; the control draws all of it and follows its size.
class ControlHost : public QWidget {
public:
    explicit ControlHost(QWidget *parent)
        : QWidget(parent) {
        setAttribute(Qt::WA_NativeWindow);
        // The rest of the window stays as Qt draws it, without native windows of its own.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_PaintOnScreen);
    }
    // The control goes before its window.
    ~ControlHost() override {
        if (gone)
            gone();
    }

    HWND nativeWindow() {
        const auto window = reinterpret_cast<HWND>(winId());
        SetWindowLongPtrW(window, GWL_STYLE,
                          GetWindowLongPtrW(window, GWL_STYLE) | WS_CLIPCHILDREN);
        return window;
    }

    QPaintEngine *paintEngine() const override { return nullptr; }

    std::function<void()> resized;
    std::function<void()> gone;

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        if (resized)
            resized();
    }
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

class ControlSite;

// One view: its control comes into being on the first load once OLE is up.
class BrowserControlView : public WebView {
public:
    BrowserControlView(BrowserControlViewFactory &factory, ControlHost *shownHost)
        : factory_(factory)
        , host_(shownHost)
        , shown_(shownHost != nullptr) {}
    ~BrowserControlView() override;
    BrowserControlView(const BrowserControlView &) = delete;
    BrowserControlView &operator=(const BrowserControlView &) = delete;

    void Navigate(const QUrl &url) override {
        url_ = url;
        loadWaiting();
    }

    void Refresh() override {
        if (sleepsWithoutControl())
            factory_.fetchWithoutControl(url_);
        else if (browser_ && pageShown_)
            browser_->Refresh();
        else if (browser_ || controlDropped_)
            loadWaiting();
    }

    QUrl url() const override { return url_; }
    QWidget *widget() const override { return shown_ ? host_.data() : nullptr; }

    IWebBrowser2 *control() const { return browser_.Get(); }

    void loadWaiting() {
        if (url_.isEmpty())
            return;
        if (sleepsWithoutControl()) {
            factory_.fetchWithoutControl(url_);
            return;
        }
        if (!browser_ && !createControl())
            return;
        pageShown_ = false;
        const Bstr address(url_.toString(QUrl::FullyEncoded));
        VARIANT none;
        VariantInit(&none);
        browser_->Navigate(address.get(), &none, &none, &none, &none);
    }

    // A hidden page has nothing to show on waking: it gives its control up, with the
    // memory of its document, and is fetched plainly until the client wakes.
    void setDormant(bool dormant) {
        if (!shown_ && dormant && browser_) {
            dropControl();
            controlDropped_ = true;
        }
    }

    // What the control and its site ask of the view.
    HWND hostWindow() const { return hostWindow_; }
    RECT hostRect() const {
        RECT rect{};
        GetClientRect(hostWindow_, &rect);
        return rect;
    }
    void fitControl() {
        const RECT rect = hostRect();
        if (inPlace_)
            inPlace_->SetObjectRects(&rect, &rect);
    }
    bool receives(HWND window) const {
        return hostWindow_ && (window == hostWindow_ || IsChild(hostWindow_, window));
    }
    // The player's click or key in the view; true when the control took the key as its
    // own (Tab through the page, copy).
    bool playerInput(MSG &message) {
        if (isPlayerGesture(message.message))
            gesture_.happened();
        return isKeyMessage(message.message) && activeObject_ &&
               activeObject_->TranslateAccelerator(&message) == S_OK;
    }
    // The control's word on the view's own page, not a frame's: whether it shows the
    // page it went to. One that failed is asked for anew by a Refresh, as the control
    // would only load its error page again.
    void pageArrived(IDispatch *frame, bool shown) {
        if (isControl(frame))
            pageShown_ = shown;
    }
    void newWindowRequested(const QString &address, ULONG flags) {
        if ((flags & NWMF_USERINITED) && gesture_.take())
            factory_.browser().open(QUrl(address));
    }

private:
    bool sleepsWithoutControl() const {
        return !shown_ && factory_.dormant() && factory_.started();
    }

    bool isControl(IDispatch *frame) const {
        ComPtr<IUnknown> identity;
        ComPtr<IUnknown> controlIdentity;
        return frame && object_ && SUCCEEDED(frame->QueryInterface(IID_PPV_ARGS(&identity))) &&
               SUCCEEDED(object_.As(&controlIdentity)) && identity == controlIdentity;
    }

    bool createControl();
    void dropControl();

    BrowserControlViewFactory &factory_;
    QPointer<ControlHost> host_;
    std::unique_ptr<ControlHost> hiddenHost_;
    bool shown_;
    HWND hostWindow_ = nullptr;
    ComPtr<ControlSite> site_;
    ComPtr<IOleObject> object_;
    ComPtr<IWebBrowser2> browser_;
    ComPtr<IOleInPlaceObject> inPlace_;
    ComPtr<IOleInPlaceActiveObject> activeObject_;
    ComPtr<IConnectionPoint> events_;
    DWORD eventsCookie_ = 0;
    PlayerGesture gesture_;
    bool pageShown_ = false;
    bool controlDropped_ = false;
    QUrl url_;
};

// The container of one control, as the control asks its host: the client site, the
// in-place site and a frame without menus or tool space, the page's host that shows no
// context menu and offers nothing to scripts, and the sink of the control's events.
// COM interfaces have no virtual destructors: the object goes by its last Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class ControlSite final : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleInPlaceFrame,
                          public IDocHostUIHandler,
                          public IDispatch {
public:
    explicit ControlSite(BrowserControlView &view)
        : view_(&view) {}
    ControlSite(const ControlSite &) = delete;
    ControlSite &operator=(const ControlSite &) = delete;

    // The view is going: calls that still come find nothing to do.
    void detach() { view_ = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite *>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
            *object = static_cast<IOleInPlaceSite *>(this);
        else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
            *object = static_cast<IOleInPlaceFrame *>(this);
        else if (iid == IID_IDocHostUIHandler)
            *object = static_cast<IDocHostUIHandler *>(this);
        else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2)
            *object = static_cast<IDispatch *>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return left;
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker **moniker) override {
        *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer **container) override {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, of the site and the frame alike
    HRESULT STDMETHODCALLTYPE GetWindow(HWND *window) override {
        *window = view_ ? view_->hostWindow() : nullptr;
        return *window ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return view_ ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame **frame,
                                               IOleInPlaceUIWindow **document, LPRECT position,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        *frame = nullptr;
        *document = nullptr;
        if (!view_)
            return E_UNEXPECTED;
        *frame = this;
        AddRef();
        *position = *clip = view_->hostRect();
        info->fMDIApp = FALSE;
        info->hwndFrame = GetAncestor(view_->hostWindow(), GA_ROOT);
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override {
        if (view_)
            view_->fitControl();
        return S_OK;
    }

    // IOleInPlaceUIWindow, IOleInPlaceFrame: no menus, no tool space.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
        return INPLACE_E_NOTOOLSPACE;
    }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject *, LPCOLESTR) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDocHostUIHandler: the control's own defaults, less its context menu and
    // window.external.
    HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT *, IUnknown *, IDispatch *) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject *, IOleCommandTarget *,
                                     IOleInPlaceFrame *, IOleInPlaceUIWindow *) override {
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE HideUI() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UpdateUI() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow *, WINBOOL) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, const GUID *, DWORD) override {
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR *key, DWORD) override {
        *key = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget *, IDropTarget **target) override {
        *target = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetExternal(IDispatch **external) override {
        *external = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR *translated) override {
        *translated = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject *, IDataObject **filtered) override {
        *filtered = nullptr;
        return S_FALSE;
    }

    // IDispatch: the events of DWebBrowserEvents2 that keep pages on the web.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **info) override {
        *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID event, REFIID, LCID, WORD, DISPPARAMS *params,
                                     VARIANT *, EXCEPINFO *, UINT *) override {
        if (params && params->rgvarg)
            handle(event, *params);
        return S_OK;
    }

private:
    ~ControlSite() = default;

    void handle(DISPID event, const DISPPARAMS &params) {
        switch (event) {
        case DISPID_BEFORENAVIGATE2: // (pDisp, URL, Flags, TargetFrameName, PostData,
                                     //  Headers, Cancel)
            if (params.cArgs == 7 && !staysOnTheWeb(textOf(argument(params, 1))))
                cancel(argument(params, 6));
            break;
        case DISPID_NAVIGATECOMPLETE2: // (pDisp, URL)
            if (params.cArgs == 2 && view_)
                view_->pageArrived(dispatchOf(argument(params, 0)), true);
            break;
        case DISPID_NAVIGATEERROR: // (pDisp, URL, Frame, StatusCode, Cancel)
            if (params.cArgs == 5 && view_)
                view_->pageArrived(dispatchOf(argument(params, 0)), false);
            break;
        case DISPID_NEWWINDOW3: // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
            if (params.cArgs == 5) {
                cancel(argument(params, 1));
                if (view_)
                    view_->newWindowRequested(textOf(argument(params, 4)),
                                              numberOf(argument(params, 2)));
            }
            break;
        case DISPID_NEWWINDOW2: // (ppDisp, Cancel): only where NewWindow3 is not raised
            if (params.cArgs == 2)
                cancel(argument(params, 1));
            break;
        case DISPID_FILEDOWNLOAD: // (ActiveDocument, Cancel): a page shows in the view
            if (params.cArgs == 2 && !isTrue(argument(params, 0)))
                cancel(argument(params, 1));
            break;
        default:
            break;
        }
    }

    BrowserControlView *view_;
    LONG references_ = 1;
};
#pragma GCC diagnostic pop

BrowserControlView::~BrowserControlView() {
    dropControl();
}

bool BrowserControlView::createControl() {
    if (!factory_.started())
        return false;
    if (!shown_) {
        hiddenHost_ = std::make_unique<ControlHost>(nullptr);
        hiddenHost_->resize(HiddenPageSize);
        host_ = hiddenHost_.get();
    }
    ControlHost *host = host_;
    if (!host)
        return false;
    hostWindow_ = host->nativeWindow();
    site_.Attach(new ControlSite(*this));
    HRESULT result =
        CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object_));
    if (SUCCEEDED(result))
        result = object_->SetClientSite(static_cast<IOleClientSite *>(site_.Get()));
    if (SUCCEEDED(result))
        result = object_.As(&browser_);
    ComPtr<IConnectionPointContainer> points;
    if (SUCCEEDED(result))
        result = object_.As(&points);
    if (SUCCEEDED(result))
        result = points->FindConnectionPoint(DIID_DWebBrowserEvents2, &events_);
    if (SUCCEEDED(result))
        result = events_->Advise(static_cast<IDispatch *>(site_.Get()), &eventsCookie_);
    RECT rect = hostRect();
    if (SUCCEEDED(result))
        result = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                                 static_cast<IOleClientSite *>(site_.Get()), 0, hostWindow_, &rect);
    if (FAILED(result)) {
        std::fprintf(stderr, "Vorbix: the browser control did not start: 0x%08lx\n", result);
        dropControl();
        return false;
    }
    object_.As(&inPlace_);
    object_.As(&activeObject_);
    host->resized = [this] {
        fitControl();
    };
    host->gone = [this] {
        dropControl();
    };
    fitControl();
    return true;
}

void BrowserControlView::dropControl() {
    if (ControlHost *host = host_) {
        host->resized = {};
        host->gone = {};
    }
    if (events_ && eventsCookie_)
        events_->Unadvise(eventsCookie_);
    eventsCookie_ = 0;
    events_.Reset();
    if (inPlace_)
        inPlace_->InPlaceDeactivate();
    if (object_) {
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
    }
    activeObject_.Reset();
    inPlace_.Reset();
    browser_.Reset();
    object_.Reset();
    if (site_)
        site_->detach();
    site_.Reset();
    hostWindow_ = nullptr;
    hiddenHost_.reset();
}

// The player's clicks and keys in a view's native windows, which Qt does not see as
// its own: every message of the GUI thread passes the application's event loop.
class ViewInputWatch : public QAbstractNativeEventFilter {
public:
    explicit ViewInputWatch(const std::vector<std::unique_ptr<BrowserControlView>> &views)
        : views_(views) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "windows_generic_MSG")
            return false;
        MSG &msg = *static_cast<MSG *>(message);
        if (!isPlayerGesture(msg.message) && !isKeyMessage(msg.message))
            return false;
        for (const auto &view : views_)
            if (view->receives(msg.hwnd))
                return view->playerInput(msg);
        return false;
    }

private:
    const std::vector<std::unique_ptr<BrowserControlView>> &views_;
};

BrowserControlViewFactory::BrowserControlViewFactory() = default;

// The controls go before OLE does.
BrowserControlViewFactory::~BrowserControlViewFactory() {
    if (input_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(input_.get());
    views_.clear();
    if (oleInitialised_)
        OleUninitialize();
}

void BrowserControlViewFactory::start() {
    if (started_)
        return;
    started_ = true;
    const HRESULT ole = OleInitialize(nullptr);
    if (FAILED(ole)) {
        std::fprintf(stderr, "Vorbix: no OLE, the pages stay empty: 0x%08lx\n", ole);
        return;
    }
    oleInitialised_ = true;
    // Loads the control's library once, here, rather than at the first page.
    ComPtr<IClassFactory> control;
    const HRESULT found =
        CoGetClassObject(CLSID_WebBrowser, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&control));
    if (FAILED(found)) {
        std::fprintf(stderr, "Vorbix: no browser control, the pages stay empty: 0x%08lx\n", found);
        return;
    }
    controlReady_ = true;
    input_ = std::make_unique<ViewInputWatch>(views_);
    QCoreApplication::instance()->installNativeEventFilter(input_.get());
    for (const auto &view : views_)
        view->loadWaiting();
}

void BrowserControlViewFactory::setDormant(bool dormant) {
    if (dormant == dormant_)
        return;
    dormant_ = dormant;
    for (const auto &view : views_)
        view->setDormant(dormant);
}

QByteArray BrowserControlViewFactory::userAgent() {
    char agent[1024] = {};
    DWORD size = sizeof agent;
    if (FAILED(ObtainUserAgentString(0, agent, &size)))
        return {};
    return QByteArray(agent);
}

bool BrowserControlViewFactory::fetchWithoutControl(const QUrl &url) {
    return fetchPagePlainly(url, userAgent());
}

IWebBrowser2 *BrowserControlViewFactory::controlOf(const WebView &view) {
    const auto *ours = dynamic_cast<const BrowserControlView *>(&view);
    return ours ? ours->control() : nullptr;
}

WebView *BrowserControlViewFactory::createView(QWidget *parent, const QString &name,
                                               const QRect &geometry) {
    auto *host = new ControlHost(parent);
    host->setObjectName(name);
    if (!geometry.isEmpty())
        host->setGeometry(geometry);
    views_.push_back(std::make_unique<BrowserControlView>(*this, host));
    return views_.back().get();
}

// The page lives as long as the client, like the window that asked for it.
WebView *BrowserControlViewFactory::createHiddenView(QObject *owner, const QString &name) {
    Q_UNUSED(owner);
    Q_UNUSED(name);
    views_.push_back(std::make_unique<BrowserControlView>(*this, nullptr));
    return views_.back().get();
}

std::unique_ptr<SystemWebViews> SystemWebViews::create() {
    return std::make_unique<BrowserControlViewFactory>();
}

// A view's native window would make every widget beside it native too.
void SystemWebViews::prepare() {
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
}

void SystemWebViews::applicationCreated() {}

} // namespace vorbix
