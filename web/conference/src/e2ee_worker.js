// The conferencing client's encryption worker, bundled as a classic script
// so the page can start it from its own origin.
import 'livekit-client/e2ee-worker';
