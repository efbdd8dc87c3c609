import QtQuick
import Reelkit

// The player movie: a 240 x 200 stage holding the player clip reelcore. The control calls the
// functions registered in callbacks by name and listens to fscommand.
Rectangle {
    id: root
    color: "white"
    signal fscommand(string command, string args)

    property var callbacks: ({})

    function addCallback(name, fn) {
        callbacks[name] = fn
    }

    // What the control's CallFunction reaches: found tells an unregistered name from undefined.
    function externalCall(name, args) {
        if (!callbacks.hasOwnProperty(name))
            return { found: false }
        return { found: true, value: callbacks[name].apply(null, args) }
    }

    // The control's host carries the stream over when this movie has to be built anew.
    function saveState() {
        return reelcore.saveState()
    }
    function restoreState(state) {
        reelcore.restoreState(state)
    }

    // The stage (240 x 200 in the movie's own pixels) spans the whole player, in the control
    // or on the screen: the video keeps its own shape inside its display, so a stage fitted
    // with its shape kept would only add bars around the video's own.
    Item {
        id: stage
        readonly property real designWidth: 240
        readonly property real designHeight: 200
        anchors.fill: parent

        Item {
            id: reelcore
            objectName: "reelcore"
            anchors.fill: parent

            property string playstate: ""
            property var totalTime: undefined
            property real bufferTime: 0.1
            property bool started: false
            property bool failed: false
            property bool restoring: false
            property real pendingPosition: -1
            property real restoredTotal: 0
            property real restoredLoaded: 0
            // how far into the stream this movie has got, in bytes; it never goes back
            property real fetchedBytes: 0

            // the video display's size in stage pixels, as setDims gives it
            property real dimsWidth: 160
            property real dimsHeight: 120

            EngineVideo {
                id: videoDisplay
                objectName: "videoDisplay"
                width: reelcore.dimsWidth * stage.width / stage.designWidth
                height: reelcore.dimsHeight * stage.height / stage.designHeight
                engine: ns
            }
            Item { id: videoBg; objectName: "videoBg"; anchors.fill: videoDisplay }
            Item { id: imageClip; objectName: "imageClip"; anchors.fill: videoDisplay }

            // the movie's sound level, 0 to 1, which its player follows
            QtObject { id: audio; objectName: "audio"; property real volume: 0.8 }

            MediaEngine {
                id: ns
                objectName: "ns"
                volume: audio.volume

                onSeekableChanged: reelcore.resumePosition()
                onPositionChanged: {
                    if (reelcore.restoring)
                        reelcore.resumePosition()
                }
                onDurationChanged: {
                    if (ns.duration > 0)
                        reelcore.totalTime = ns.duration / 1000
                }
                onMediaStatusChanged: {
                    if (reelcore.restoring) {
                        reelcore.resumePosition()
                        return
                    }
                    switch (ns.mediaStatus) {
                    case MediaEngine.BufferedMedia:
                        if (reelcore.playstate !== "" && !reelcore.started) {
                            reelcore.started = true
                            reelcore.onStatus("NetStream.Play.Start")
                        }
                        break
                    case MediaEngine.StalledMedia:
                        // only a buffer that ran dry while playing, not the first fill
                        if (reelcore.started)
                            reelcore.onStatus("NetStream.Play.Empty")
                        break
                    case MediaEngine.EndOfMedia:
                        if (reelcore.playstate !== "")
                            reelcore.onStatus("NetStream.Play.Stop")
                        break
                    case MediaEngine.InvalidMedia:
                        if (!reelcore.started && reelcore.playstate !== "")
                            reelcore.onStatus("NetStream.Play.StreamNotFound")
                        break
                    }
                }
            }

            StreamProbe { id: probe; source: ns.source }

            function onStatus(code) {
                if (code === "NetStream.Play.Empty") {
                    root.fscommand("State", "Empty")
                } else if (code === "NetStream.Play.Start") {
                    videoDisplay.visible = true
                    root.fscommand("State", "Play")
                } else if (code === "NetStream.Play.Stop") {
                    playstate = ""
                    root.fscommand("State", "Stop")
                } else if (code === "NetStream.Play.StreamNotFound") {
                    // the backend reports one failure through several signals
                    if (failed)
                        return
                    failed = true
                    playstate = ""
                    root.fscommand("State", "FlvNotFound")
                }
            }

            // the new player takes a seek only once it can seek
            function resumePosition() {
                if (!restoring || !ns.seekable || ns.duration <= 0)
                    return
                if (pendingPosition >= 0)
                    ns.position = pendingPosition
                pendingPosition = -1
                restoring = false
            }

            function saveState() {
                // a player still taking over keeps the position it was handed
                const position = restoring && pendingPosition >= 0 ? pendingPosition : ns.position
                return { source: ns.source.toString(), position: position, playstate: playstate,
                         volume: audio.volume, bufferTime: bufferTime, totalTime: totalTime,
                         dimsWidth: dimsWidth, dimsHeight: dimsHeight,
                         started: started, bytesTotal: probe.bytesTotal, bytesLoaded: loadedBytes() }
            }

            function restoreState(state) {
                if (!state)
                    return
                audio.volume = state.volume
                bufferTime = state.bufferTime
                totalTime = state.totalTime
                setDims(state.dimsWidth, state.dimsHeight)
                // stopped by the host, or never started: nothing to show again
                if (state.source === "" || (state.playstate === "" && !state.started))
                    return
                playstate = state.playstate
                started = state.started
                failed = false
                restoring = true
                pendingPosition = state.position
                restoredTotal = state.bytesTotal || 0
                restoredLoaded = state.bytesLoaded || 0
                fetchedBytes = restoredLoaded
                videoDisplay.visible = true
                ns.source = state.source
                // at its end the last picture and the time stay, as in the window; played
                // again, it starts over (the host plays the movie anew after a Stop)
                if (playstate === "play")
                    ns.play()
                else
                    ns.pause()
            }

            function playMovie(file) {
                restoring = false
                restoredTotal = 0
                restoredLoaded = 0
                fetchedBytes = 0
                started = false
                failed = false
                totalTime = undefined
                ns.stop()
                ns.source = file
                videoDisplay.visible = false
                playstate = "play"
                root.fscommand("State", "Play")
                ns.play()
            }

            function pauseMovie() {
                if (playstate === "play") {
                    ns.pause()
                    playstate = "pause"
                    root.fscommand("State", "Pause")
                } else if (playstate === "pause") {
                    ns.play()
                    playstate = "play"
                    root.fscommand("State", "Play")
                }
            }

            // QML method names start in lower case; the movie registers them under their own names
            function stopMovie() {
                playstate = ""
                restoredTotal = 0
                restoredLoaded = 0
                fetchedBytes = 0
                ns.stop()
                ns.source = ""
                root.fscommand("State", "Stop")
            }

            function setVolume(a) {
                audio.volume = Math.max(0, Math.min(100, Number(a))) / 100
            }

            function seek(a) {
                ns.position = Number(a) * 1000
            }

            function setDims(w, h) {
                dimsWidth = Number(w)
                dimsHeight = Number(h)
            }

            // A local file is all there once opened. A web stream counts the share of it the
            // player has read (how far its packets reach), all of it at its end.
            function loadedBytes() {
                const total = probe.bytesTotal
                if (total <= 0)
                    return 0
                const s = ns.mediaStatus
                if (ns.source.toString().startsWith("file:")) {
                    const open = s === MediaEngine.LoadedMedia || s === MediaEngine.BufferingMedia
                        || s === MediaEngine.StalledMedia || s === MediaEngine.BufferedMedia
                        || s === MediaEngine.EndOfMedia
                    return open ? total : 0
                }
                const reached = ns.streamComplete() || s === MediaEngine.EndOfMedia
                    ? total : Math.min(total, Math.round(total * ns.shareRead()))
                fetchedBytes = Math.max(fetchedBytes, reached)
                return fetchedBytes
            }

            function getinfo() {
                // while a rebuilt movie takes the stream over it reports where the stream was
                root.fscommand("bytestotal", String(probe.bytesTotal > 0 ? probe.bytesTotal : restoredTotal))
                root.fscommand("bytesloaded", String(Math.max(loadedBytes(), restoredLoaded)))
                root.fscommand("totaltime", String(totalTime))
                const position = restoring && pendingPosition >= 0 ? pendingPosition : ns.position
                root.fscommand("time", String(position / 1000))
                // seconds of the stream the player holds beyond the play position
                root.fscommand("bufferlength", String(ns.secondsAhead()))
            }

            function setBufferTime(a) {
                bufferTime = Number(a)
                root.fscommand("buffertime", String(bufferTime))
            }

            Component.onCompleted: {
                root.addCallback("playMovie", playMovie)
                root.addCallback("pauseMovie", pauseMovie)
                root.addCallback("StopMovie", stopMovie)
                root.addCallback("setVolume", setVolume)
                root.addCallback("seek", seek)
                root.addCallback("getinfo", getinfo)
                root.addCallback("SetBufferTime", setBufferTime)
                root.addCallback("setDims", setDims)
                setDims(stage.designWidth, stage.designHeight)
            }
        }
    }
}
