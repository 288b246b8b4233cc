Quorlin Config File
<Comment> clock and reset
<Net> demo_top.clk
<Net> demo_top.rst_n
<Net> demo_top.en
<Comment> counter
<NetU> demo_top.u_counter.count[7:0]
<NetB> demo_top.u_counter.count[7:0]
<Comment> bus driver
<Net> demo_top.u_bus.drive
<Net> demo_top.u_bus.valid
<Net> demo_top.u_bus.value[15:0]
<Net> demo_top.data[15:0]
<Comment> state machine
<NetU> demo_top.u_fsm.state[2:0]
<Net> demo_top.u_fsm.done
<NetD> demo_top.pulse_enable.cycles[31:0]
