-- ardour_session.lua: does a musician's session come back as they left it?
--
-- Run by ardour7-lua from ardour_session.sh, twice per case (not by hand):
--
--   create <session> <lv2|vst3> <uri or vst3 bundle> <vst3 folder> <preset label>
--          <cycles before the preset> <edit value, "-" for none> <export folder> <export preset id>
--     a new session, a MIDI track with the plug-in, the factory preset chosen
--     through Ardour's own preset mechanism (straight after insertion when the
--     cycles are 0), "Filter 1 Cutoff" set through the host (Ardour 7's Lua
--     reaches only an LV2 plug-in's ports, not its parameters: "-" skips it),
--     a chord, an export, the session saved and closed;
--   reopen <session> <lv2|vst3> <vst3 folder> <export folder> <export preset id>
--     the session opened again by a new process, an export, then the host
--     reads its parameters back and saves twice, as Ardour's editor and its
--     save do.
--
-- Results go to stderr as "ASES key=value" lines; host_values lists the
-- host's view of every parameter (index:value), read after the last save.

local mode = arg[1]

local function R(key, value)
	io.stderr:write("ASES " .. key .. "=" .. tostring(value):gsub("\n", " ") .. "\n")
	io.stderr:flush()
end

local function fail(msg)
	R("error", msg)
	error(msg, 0)
end

local function start_engine(vst3dir)
	if vst3dir ~= "" and vst3dir ~= "-" then ARDOUR.config():set_plugin_path_vst3(vst3dir) end
	local backend = AudioEngine:set_backend("None (Dummy)", "", "")
	if not backend or backend:isnil() then fail("cannot select the 'None (Dummy)' audio backend") end
	backend:set_device_name("Silence")
end

local function the_insert()
	for r in Session:get_routes():iter() do
		local i = r:the_instrument()
		if not i:isnil() then return r, i:to_insert() end
	end
	fail("the session has no instrument")
end

local function param_index(plug, label)
	for i = 0, plug:parameter_count() - 1 do
		if plug:parameter_label(i) == label then return i end
	end
	return -1
end

local function host_values(ins)
	local plug = ins:plugin(0)
	local parts = {}
	for i = 0, plug:parameter_count() - 1 do
		parts[#parts + 1] = i .. ":" .. string.format("%.6f", ARDOUR.LuaAPI.get_plugin_insert_param(ins, i, false))
	end
	return table.concat(parts, ",")
end

local function export(name, outdir, preset_id, seconds)
	local sr = Session:nominal_sample_rate()
	local ex = Session:simple_export()
	if not ex:set_preset(preset_id) then fail("export preset " .. preset_id .. " not found") end
	ex:set_folder(outdir)
	ex:set_name(name)
	ex:set_range(0, math.floor(seconds * sr))
	local ok = ex:run_export()
	ex = nil
	collectgarbage()
	collectgarbage()
	if not ok then fail("export " .. name .. " failed") end
	R("exported", name)
end

-- One chord of two seconds at the start, in a region made by bouncing the
-- empty track (Lua has no call that makes an empty MIDI source).
local function add_chord(track, seconds)
	local sr = Session:nominal_sample_rate()
	local len = math.floor(seconds * sr)
	local region = track:bounce_range(0, len, ARDOUR.InterThreadInfo(), ARDOUR.LuaAPI.nil_proc(), false, "notes")
	if region:isnil() or region:to_midiregion():isnil() then fail("could not create a MIDI region") end
	track:playlist():add_region(region, Temporal.timepos_t(0), 1, false, 0, 0, false)
	local model = region:to_midiregion():model()
	local cmd = model:new_note_diff_command("chord")
	for _, note in ipairs({ 48, 55, 60, 64 }) do
		cmd:add(ARDOUR.LuaAPI.new_noteptr(0, Temporal.Beats.from_double(0), Temporal.Beats.from_double(3), note, 100))
	end
	model:apply_command(Session, cmd)
end

if mode == "create" then
	local sessdir, fmt, ident, vst3dir, label = arg[2], arg[3], arg[4], arg[5], arg[6]
	local wait_before = tonumber(arg[7]) or 0
	local edit = arg[8]
	local outdir, preset_id = arg[9], arg[10]
	start_engine(vst3dir)
	if not create_session(sessdir, "session", 48000) then fail("create_session failed") end

	local pinfo = nil
	if fmt == "lv2" then
		pinfo = ARDOUR.LuaAPI.new_plugin_info(ident, ARDOUR.PluginType.LV2)
		if pinfo:isnil() then pinfo = nil end
	else
		local prefix = ident:gsub("/+$", "") .. "/"
		for p in ARDOUR.LuaAPI.list_plugins():iter() do
			if p.type == ARDOUR.PluginType.VST3 and (p.path .. ""):sub(1, #prefix) == prefix and p:is_instrument() then
				pinfo = p
			end
		end
	end
	if not pinfo then fail("Ardour does not list the plug-in") end

	local tl = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
		ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false, pinfo, nil, nil, 1, "Instrument",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	local track = nil
	for t in tl:iter() do track = t end
	if not track then fail("no track") end
	local _, ins = the_insert()
	local plug = ins:plugin(0)

	if wait_before > 0 then ARDOUR.LuaAPI.wait_for_process_callback(wait_before, 2000) end
	local preset = plug:preset_by_label(label)
	if not preset then fail("no preset labelled " .. label) end
	if not plug:load_preset(preset) then fail("the preset did not load") end
	R("preset", label)
	ARDOUR.LuaAPI.wait_for_process_callback(8, 2000)

	local cutoff = param_index(plug, "Filter 1 Cutoff")
	R("cutoff_index", cutoff)
	if edit ~= "-" then
		if cutoff < 0 then fail("no parameter labelled Filter 1 Cutoff") end
		ARDOUR.LuaAPI.set_plugin_insert_param(ins, cutoff, tonumber(edit))
		ARDOUR.LuaAPI.wait_for_process_callback(8, 2000)
	end
	add_chord(track, 4)
	export("created", outdir, preset_id, 3)
	Session:save_state("", false, false, false, false, false)
	R("host_values", host_values(ins))
	plug = nil; ins = nil; track = nil; tl = nil; pinfo = nil
	collectgarbage()
	collectgarbage()
	close_session()
	R("finished", "true")
elseif mode == "reopen" then
	local sessdir, fmt, vst3dir, outdir, preset_id = arg[2], arg[3], arg[4], arg[5], arg[6]
	start_engine(vst3dir)
	if not load_session(sessdir, "session") then fail("load_session failed") end
	ARDOUR.LuaAPI.wait_for_process_callback(8, 2000)
	export("reopened", outdir, preset_id, 3)
	local _, ins = the_insert()
	-- What Ardour does when its editor reads the parameters or it saves: its
	-- copy of each value goes back into the plug-in.
	Session:save_state("", false, false, false, false, false)
	ARDOUR.LuaAPI.wait_for_process_callback(8, 2000)
	Session:save_state("", false, false, false, false, false)
	R("host_values", host_values(ins))
	ins = nil
	collectgarbage()
	collectgarbage()
	close_session()
	R("finished", "true")
else
	fail("unknown mode " .. tostring(mode))
end
