// A scripted stand-in for the conferencing client, bundled in place of it
// for the bridge's tests: rooms connect without a server, the test raises
// their events through window.fakeLivekit, and it reads what the bridge
// handed to the client (keys, addresses, tokens, options).

class Emitter {
  constructor() {
    this.handlers = new Map();
  }
  on(event, handler) {
    if (!this.handlers.has(event))
      this.handlers.set(event, []);
    this.handlers.get(event).push(handler);
    return this;
  }
  emit(event, ...args) {
    for (const handler of this.handlers.get(event) ?? [])
      handler(...args);
  }
  removeAllListeners() {
    this.handlers.clear();
  }
}

export const version = 'fake';
export const ConnectionState = {
  Disconnected: 'disconnected',
  Connecting: 'connecting',
  Connected: 'connected',
  Reconnecting: 'reconnecting',
  SignalReconnecting: 'signalReconnecting',
};
export const RoomEvent = {
  Connected: 'connected',
  Disconnected: 'disconnected',
  ConnectionStateChanged: 'connectionStateChanged',
  ParticipantConnected: 'participantConnected',
  ParticipantDisconnected: 'participantDisconnected',
  TrackMuted: 'trackMuted',
  TrackUnmuted: 'trackUnmuted',
  TrackSubscribed: 'trackSubscribed',
  TrackUnsubscribed: 'trackUnsubscribed',
  LocalTrackPublished: 'localTrackPublished',
  LocalTrackUnpublished: 'localTrackUnpublished',
};
export const Track = {
  Source: { Microphone: 'microphone', Camera: 'camera' },
  Kind: { Audio: 'audio', Video: 'video' },
};

export function isE2EESupported() {
  return true;
}

const state = {
  keys: [],
  rooms: [],
  connects: [],
};

export class ExternalE2EEKeyProvider {
  async setKey(key) {
    state.keys.push(key);
  }
}

class FakeParticipant {
  constructor(identity, name) {
    this.identity = identity;
    this.name = name;
    this.muted = true;
    this.video = false;
  }
  getTrackPublication(source) {
    if (source !== Track.Source.Microphone || this.muted === null)
      return undefined;
    return { isMuted: this.muted };
  }
  get videoTrackPublications() {
    const track = { attach: () => document.createElement('video'), detach() {} };
    return new Map(this.video ? [['v', { track }]] : []);
  }
  async setMicrophoneEnabled(on) {
    this.muted = !on;
  }
  async setCameraEnabled(on) {
    this.video = on;
  }
}

export class Room extends Emitter {
  constructor(options) {
    super();
    this.options = options;
    this.name = '';
    this.state = ConnectionState.Disconnected;
    this.localParticipant = new FakeParticipant('', '');
    this.remoteParticipants = new Map();
    this.e2eeEnabled = false;
    state.rooms.push(this);
  }
  async setE2EEEnabled(on) {
    this.e2eeEnabled = on;
  }
  async connect(url, token, options) {
    state.connects.push({ url, token, options, e2ee: this.e2eeEnabled });
    if (url.includes('refuse'))
      throw new Error('could not establish signal connection');
    this.name = state.nextName ?? 'scripted-room';
    this.localParticipant = new FakeParticipant('me', '');
    this.state = ConnectionState.Connected;
  }
  async disconnect() {
    if (this.state === ConnectionState.Disconnected)
      return;
    this.state = ConnectionState.Disconnected;
    this.emit(RoomEvent.Disconnected);
  }
  // Test side: raise `kind` about `identity`, changing the participants
  // the way the real client would before it tells.
  raise(kind, identity) {
    const remote = () => this.remoteParticipants.get(identity);
    const participant = () => (identity === this.localParticipant.identity ? this.localParticipant : remote());
    switch (kind) {
      case 'participantConnected':
        this.remoteParticipants.set(identity, new FakeParticipant(identity, identity.toUpperCase()));
        this.emit(RoomEvent.ParticipantConnected, remote());
        break;
      case 'participantDisconnected': {
        const p = remote();
        this.remoteParticipants.delete(identity);
        this.emit(RoomEvent.ParticipantDisconnected, p);
        break;
      }
      case 'trackMuted':
        participant().muted = true;
        this.emit(RoomEvent.TrackMuted, {}, participant());
        break;
      case 'trackUnmuted':
        participant().muted = false;
        this.emit(RoomEvent.TrackUnmuted, {}, participant());
        break;
      case 'trackSubscribed':
        participant().video = true;
        this.emit(RoomEvent.TrackSubscribed, { kind: 'video' }, { trackSid: 't' }, participant());
        break;
      case 'trackUnsubscribed':
        participant().video = false;
        this.emit(RoomEvent.TrackUnsubscribed, { kind: 'video', detach() {} }, { trackSid: 't' }, participant());
        break;
      case 'localTrackPublished':
        this.localParticipant.video = true;
        this.emit(RoomEvent.LocalTrackPublished, {}, this.localParticipant);
        break;
      case 'localTrackUnpublished':
        this.localParticipant.video = false;
        this.emit(RoomEvent.LocalTrackUnpublished, {}, this.localParticipant);
        break;
      case 'disconnected':
        this.state = ConnectionState.Disconnected;
        this.emit(RoomEvent.Disconnected);
        break;
    }
  }
}

window.fakeLivekit = state;
