// The page side of the program's conference backend: it holds the
// conferencing client's rooms, does what the program asks through the web
// channel object `bridge`, and reports every change back to it.
//
// The program talks in room ids it chose; each id maps to one client room.
// Every report carries a fresh snapshot of the room first, so the program's
// copy is current when it hands an event on.

import {
  ConnectionState,
  ExternalE2EEKeyProvider,
  Room,
  RoomEvent,
  Track,
  isE2EESupported,
  version as clientVersion,
} from 'livekit-client';

// The client settings every room is made with.
export const roomSettings = {
  adaptiveStream: true,
  dynacast: true,
  stopLocalTrackOnUnpublish: true,
  videoCaptureDefaults: {
    resolution: { width: 1280, height: 720, frameRate: 30 },
    facingMode: 'user',
  },
  audioCaptureDefaults: {
    echoCancellation: true,
    noiseSuppression: true,
    autoGainControl: true,
    voiceIsolation: true,
  },
  publishDefaults: {
    videoEncoding: { maxBitrate: 1_700_000, maxFramerate: 30 },
    screenShareEncoding: { maxBitrate: 2_500_000, maxFramerate: 15 },
    videoCodec: 'vp8',
    simulcast: true,
    backupCodec: { codec: 'vp8' },
    dtx: true,
    red: true,
    preConnectBuffer: false,
  },
};

export const connectSettings = {
  autoSubscribe: true,
  websocketTimeout: 10_000,
  peerConnectionTimeout: 10_000,
};

const connectionStates = {
  [ConnectionState.Disconnected]: 'disconnected',
  [ConnectionState.Connecting]: 'connecting',
  [ConnectionState.Connected]: 'connected',
  [ConnectionState.Reconnecting]: 'reconnecting',
  [ConnectionState.SignalReconnecting]: 'reconnecting',
};

const forwardedEvents = [
  [RoomEvent.ParticipantConnected, 'participantConnected', (p) => p],
  [RoomEvent.ParticipantDisconnected, 'participantDisconnected', (p) => p],
  [RoomEvent.TrackMuted, 'trackMuted', (_pub, p) => p],
  [RoomEvent.TrackUnmuted, 'trackUnmuted', (_pub, p) => p],
  [RoomEvent.TrackSubscribed, 'trackSubscribed', (_track, _pub, p) => p],
  [RoomEvent.TrackUnsubscribed, 'trackUnsubscribed', (_track, _pub, p) => p],
  [RoomEvent.LocalTrackPublished, 'localTrackPublished', (_pub, p) => p],
  [RoomEvent.LocalTrackUnpublished, 'localTrackUnpublished', (_pub, p) => p],
];

function participantInfo(p, isLocal) {
  const mic = p.getTrackPublication(Track.Source.Microphone);
  let hasVideo = false;
  for (const pub of p.videoTrackPublications.values()) {
    if (pub.track) {
      hasVideo = true;
      break;
    }
  }
  return {
    identity: p.identity ?? '',
    name: p.name ?? '',
    isLocal,
    muted: !mic || mic.isMuted,
    hasVideo,
  };
}

function snapshot(room) {
  const remotes = [];
  for (const p of room.remoteParticipants.values())
    remotes.push(participantInfo(p, false));
  return {
    name: room.name ?? '',
    state: connectionStates[room.state] ?? 'disconnected',
    local: room.localParticipant && room.localParticipant.identity ? participantInfo(room.localParticipant, true) : null,
    remotes,
  };
}

function errorText(error) {
  if (error && typeof error.message === 'string')
    return error.message;
  return String(error);
}

function keyFromBase64(base64) {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
}

// Where each participant's video goes, drawn over the program's tiles.
class VideoLayer {
  constructor(root) {
    this.root = root;
    this.placements = new Map(); // identity -> {x, y, width, height}
    this.elements = new Map(); // identity -> <video>
    this.audio = new Map(); // track sid -> <audio>
  }

  place(list) {
    this.placements = new Map(list.map((p) => [p.identity, p]));
    this.redraw();
  }

  redraw() {
    for (const [identity, element] of this.elements) {
      const rect = this.placements.get(identity);
      element.style.display = rect ? 'block' : 'none';
      if (rect) {
        element.style.left = `${rect.x}px`;
        element.style.top = `${rect.y}px`;
        element.style.width = `${rect.width}px`;
        element.style.height = `${rect.height}px`;
      }
    }
  }

  // Shows the first present video track of each participant of the room.
  update(room) {
    const wanted = new Map();
    const all = room ? [room.localParticipant, ...room.remoteParticipants.values()] : [];
    for (const p of all) {
      if (!p || !p.identity)
        continue;
      for (const pub of p.videoTrackPublications.values()) {
        if (pub.track) {
          wanted.set(p.identity, pub.track);
          break;
        }
      }
    }
    for (const [identity, element] of this.elements) {
      if (wanted.get(identity) !== element.wlTrack) {
        element.wlTrack?.detach(element);
        element.remove();
        this.elements.delete(identity);
      }
    }
    for (const [identity, track] of wanted) {
      if (this.elements.has(identity))
        continue;
      const element = track.attach();
      element.wlTrack = track;
      element.muted = true;
      element.className = 'participant-video';
      this.root.appendChild(element);
      this.elements.set(identity, element);
    }
    this.redraw();
  }

  playAudio(track, sid) {
    if (track.kind !== Track.Kind.Audio || this.audio.has(sid))
      return;
    const element = track.attach();
    element.style.display = 'none';
    this.root.appendChild(element);
    this.audio.set(sid, element);
  }

  stopAudio(track, sid) {
    const element = this.audio.get(sid);
    if (!element)
      return;
    track.detach(element);
    element.remove();
    this.audio.delete(sid);
  }
}

export class ConferencePage {
  constructor(bridge, videoRoot) {
    this.bridge = bridge;
    this.rooms = new Map(); // id -> {room, keyProvider}
    this.video = new VideoLayer(videoRoot);
    this.videoRoomId = null;

    bridge.createRoomRequested.connect((id, keyBase64) => this.createRoom(id, keyBase64));
    bridge.connectRequested.connect((id, url, token) => this.connectRoom(id, url, token));
    bridge.disconnectRequested.connect((id) => this.disconnectRoom(id));
    bridge.releaseRequested.connect((id) => this.releaseRoom(id));
    bridge.deviceRequested.connect((id, request, device, on) => this.setDevice(id, request, device, on));
    bridge.placeVideosRequested.connect((list) => this.video.place(list));
  }

  ready() {
    // Which load of the page this is: the program ignores a late report of
    // an earlier one.
    const load = Number(document.querySelector('meta[name="wl-load"]')?.content ?? 0);
    this.bridge.pageReady({ load, e2eeSupported: isE2EESupported(), clientVersion });
  }

  report(id, room) {
    this.bridge.roomUpdated(id, snapshot(room));
  }

  createRoom(id, keyBase64) {
    let key;
    try {
      key = keyFromBase64(keyBase64);
    } catch {
      key = '';
    }
    if (!key || !isE2EESupported()) {
      // Never a room without encryption: connecting it fails.
      this.rooms.set(id, { room: null, keyProvider: null, key: '' });
      return;
    }
    const keyProvider = new ExternalE2EEKeyProvider();
    const worker = new Worker(new URL('e2ee-worker.js', document.baseURI));
    const room = new Room({ ...roomSettings, e2ee: { keyProvider, worker } });
    const entry = { room, keyProvider, key };
    this.rooms.set(id, entry);

    for (const [event, kind, participantOf] of forwardedEvents) {
      room.on(event, (...args) => {
        if (event === RoomEvent.TrackSubscribed)
          this.video.playAudio(args[0], args[1].trackSid);
        else if (event === RoomEvent.TrackUnsubscribed)
          this.video.stopAudio(args[0], args[1].trackSid);
        if (this.videoRoomId === id)
          this.video.update(room);
        const participant = participantOf(...args);
        this.report(id, room);
        this.bridge.roomEvent(id, kind, participant?.identity ?? '');
      });
    }
    room.on(RoomEvent.Disconnected, () => {
      if (this.videoRoomId === id)
        this.video.update(null);
      this.report(id, room);
      this.bridge.roomEvent(id, 'disconnected', '');
    });
    room.on(RoomEvent.ConnectionStateChanged, () => this.report(id, room));
  }

  async connectRoom(id, url, token) {
    const entry = this.rooms.get(id);
    if (!entry || !entry.room) {
      this.bridge.connectFinished(id, false, 'no encrypted room');
      return;
    }
    const { room, keyProvider, key } = entry;
    try {
      await keyProvider.setKey(key);
      await room.setE2EEEnabled(true);
      await room.connect(url, token, connectSettings);
      this.videoRoomId = id;
      this.video.update(room);
      this.report(id, room);
      this.bridge.connectFinished(id, true, '');
    } catch (error) {
      this.report(id, room);
      this.bridge.connectFinished(id, false, errorText(error));
    }
  }

  async disconnectRoom(id) {
    const room = this.rooms.get(id)?.room;
    try {
      if (room)
        await room.disconnect();
    } catch {
      // Leaving ends the same either way.
    }
    if (room)
      this.report(id, room);
    this.bridge.disconnectFinished(id);
  }

  releaseRoom(id) {
    const room = this.rooms.get(id)?.room;
    this.rooms.delete(id);
    if (this.videoRoomId === id) {
      this.videoRoomId = null;
      this.video.update(null);
    }
    if (room) {
      room.removeAllListeners();
      room.disconnect().catch(() => {});
    }
  }

  async setDevice(id, request, device, on) {
    const room = this.rooms.get(id)?.room;
    try {
      if (!room || !room.localParticipant)
        throw new Error('no room');
      if (device === 'camera')
        await room.localParticipant.setCameraEnabled(on);
      else
        await room.localParticipant.setMicrophoneEnabled(on);
      if (this.videoRoomId === id)
        this.video.update(room);
      this.report(id, room);
      this.bridge.deviceFinished(id, request, true, '');
    } catch (error) {
      this.bridge.deviceFinished(id, request, false, errorText(error));
    }
  }
}

function start() {
  // qwebchannel.js defines QWebChannel; qt.webChannelTransport is the
  // program's end of the channel.
  new QWebChannel(qt.webChannelTransport, (channel) => {
    const page = new ConferencePage(channel.objects.bridge, document.getElementById('videos'));
    window.conferencePage = page;
    page.ready();
  });
}

start();
