Quorlin Config File
<Net> top.clk
<NetU> top.count[7:0]
<Comment> bus signals
<NetB> top.cpu.state[3:0]
<NetD> top.cpu.fetch.pc[31:0]
<Net> .reset
<Net> top.mem.data[7:0]
<Net> top.late
