// The web view that holds the conference page for the whole process. The
// program loads the page into it, hands it the bridge object, and borrows it
// as the call page's video surface.
import QtQuick
import QtWebChannel
import QtWebEngine

WebEngineView {
    id: view

    // The page's reports on its own loading.
    signal pageLoaded()
    signal pageFailed(string reason)
    // The answer of runScript (tests read the page's state with it).
    signal scriptFinished(string tag, var result)
    // The page's console, for the program to log (it hides tokens first).
    signal consoleMessage(int level, string message)

    function publish(name, object) {
        channel.registerObject(name, object)
    }

    function runScript(tag, script) {
        view.runJavaScript(script, function(result) { view.scriptFinished(tag, result) })
    }

    // Microphone and camera go to the page the program bundles, nothing else.
    function isOwnOrigin(origin) {
        return origin.toString().startsWith("qrc:")
    }

    backgroundColor: "transparent"
    webChannel: channel
    profile: WebEngineProfile {
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }
    settings.playbackRequiresUserGesture: false
    settings.javascriptCanOpenWindows: false
    settings.localContentCanAccessRemoteUrls: false
    settings.localContentCanAccessFileUrls: false
    settings.pluginsEnabled: false
    settings.screenCaptureEnabled: false

    onFeaturePermissionRequested: function(securityOrigin, feature) {
        const media = feature === WebEngineView.MediaAudioCapture
            || feature === WebEngineView.MediaVideoCapture
            || feature === WebEngineView.MediaAudioVideoCapture
        view.grantFeaturePermission(securityOrigin, feature, media && view.isOwnOrigin(securityOrigin))
    }
    // A certificate the system does not trust is never accepted.
    onCertificateError: function(error) {
        error.rejectCertificate()
    }
    onNewWindowRequested: function(request) {
        // The page opens no windows.
    }
    onLoadingChanged: function(info) {
        if (info.status === WebEngineView.LoadSucceededStatus)
            view.pageLoaded()
        else if (info.status === WebEngineView.LoadFailedStatus)
            view.pageFailed(info.errorString)
    }
    // Handled, the console is not printed as it is: a failed WebSocket
    // prints its address, token and all.
    onJavaScriptConsoleMessage: function(level, message, lineNumber, sourceID) {
        view.consoleMessage(level, message)
    }
    onRenderProcessTerminated: function(status, exitCode) {
        view.pageFailed("render process ended")
    }

    WebChannel {
        id: channel
    }
}
